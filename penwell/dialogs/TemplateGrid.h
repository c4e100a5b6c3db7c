// The template tiles of an image grid, filled alike for the new-book dialog and the template picker.
#pragma once
#include <windows.h>

#include <string>

class CSqlite;
class CViewImageS;

// The built-in template: a PNG resource of the program, shown as the tile "tmpdef".
constexpr UINT kBuiltInTemplatePng = 164;
constexpr wchar_t kBuiltInTemplateName[] = L"tmpdef";
constexpr int kTemplateTileSize = 164;

// Adds the built-in tile when the resource could be written to programFolder + "tmpdef.png", then one tile
// per catalogue row of `catalogue`'s T_TmpS whose picture could be copied into a new file of tempFolder;
// each 164 x 164 with shadow, named by its key, without caption. Unreadable rows are skipped. A failed
// query shows its message with `owner` unless showQueryError is false (a menu shows no message box: the
// catalogue is then skipped). Returns the number of tiles added.
int FillTemplateGrid(CViewImageS& grid, HINSTANCE module, CSqlite& catalogue, const std::wstring& programFolder,
                     const std::wstring& tempFolder, HWND owner, bool showQueryError = true);
// Empties the grid and deletes the tiles' picture files that lie in tempFolder.
void ClearTemplateGrid(CViewImageS& grid, const std::wstring& tempFolder);
