// Filling an image grid with the built-in template and the catalogue's templates.
#include "TemplateGrid.h"

#include "AppFiles.h"
#include "CViewImageS.h"
#include "DbNames.h"
#include "FileIo.h"
#include "SqlFunctions.h"

// Fills an image grid with template pictures that are first written to disk, because the grid
// loads its tiles from files and reads the pixels only when it draws them. The files therefore
// have to outlive the filling, and clearing the grid removes those in the temporary folder. Both
// folder names are joined directly to file names, so they must end with a separator.
int FillTemplateGrid(CViewImageS& grid, HINSTANCE module, CSqlite& catalogue, const std::wstring& programFolder,
                     const std::wstring& tempFolder, HWND owner, bool showQueryError) {
    int added = 0;
    const std::wstring builtIn = programFolder + kBuiltInTemplateName + L".png";
    if (WriteResourceFile(module, kBuiltInTemplatePng, L"PNG", builtIn) &&
        grid.AddImage(builtIn, kBuiltInTemplateName, L"", true, kTemplateTileSize, kTemplateTileSize))
        ++added;
    SqlRows rows;
    QueryRows(catalogue, {L"select idt from T_TmpS ", {}}, rows, owner, showQueryError);
    for (const SqlRow& row : rows) {
        if (row.empty() || row[0].empty()) continue;
        const std::wstring file = tempFolder + MakeUniqueFileName(L"image_tmp", tempFolder, L"", L".png");
        if (!ReadBlobField(catalogue, db::col::kImagePageR, db::kTmpS, db::col::kIdt, row[0], file)) continue;
        if (grid.AddImage(file, row[0], L"", true, kTemplateTileSize, kTemplateTileSize)) ++added;
    }
    return added;
}

// Deletes the files before emptying the grid, as the tiles hold the only list of their paths.
void ClearTemplateGrid(CViewImageS& grid, const std::wstring& tempFolder) {
    for (int i = 0; i < grid.GetItemCount(); ++i) {
        const ViewImageItem* tile = static_cast<const ViewImageItem*>(grid.GetItem(i));
        // Compares just the leading part of the path, ignoring case, so a built-in picture in a
        // program folder outside tempFolder stays on disk.
        if (tile && !tempFolder.empty() && tile->path.size() > tempFolder.size() &&
            ::CompareStringOrdinal(tile->path.c_str(), static_cast<int>(tempFolder.size()), tempFolder.c_str(),
                                   static_cast<int>(tempFolder.size()), TRUE) == CSTR_EQUAL)
            ::DeleteFileW(tile->path.c_str());
    }
    grid.ClearItems();
}
