// Windows metafiles (the 16-bit format, as RTF carries them) turned into the enhanced metafiles the editor draws.
#pragma once
#include <string>

// The enhanced metafile for a Windows metafile's bytes, with or without the placeable header of a
// .wmf file. Its size comes from the placeable header, else from widthMm100 x heightMm100
// (hundredths of a millimetre), else from the metafile's window extent taken as pixels at `dpi`;
// every side is kept to what maxPixels pixels at `dpi` measure. Empty when the bytes are no metafile.
std::string WindowsMetafileToEnhanced(const std::string& bytes, int widthMm100, int heightMm100, int dpi, int maxPixels);
