// Names of the tables, columns and settings keys of the program's databases, in one place.
#pragma once

namespace db {

// Tables.
constexpr wchar_t kSysConf[] = L"T_SysConf";
// kCreateWndPosSql repeats this name as literal text, so a change here must be made there too.
constexpr wchar_t kWndPos[] = L"T_WndPos";
constexpr wchar_t kPageS[] = L"T_PageS";
constexpr wchar_t kRichEditS[] = L"T_RichEditS";
constexpr wchar_t kPageImageS[] = L"T_PageImageS";
constexpr wchar_t kLabelS[] = L"T_LabelS";
constexpr wchar_t kPageLabelS[] = L"T_PageLabelS";
constexpr wchar_t kTmpS[] = L"T_TmpS";
constexpr wchar_t kIconS[] = L"T_IconS";
constexpr wchar_t kFontHistory[] = L"T_FontHistory";
// CDlgHelp lists its questions from this table, which is in the user database.
constexpr wchar_t kHelpS[] = L"T_HelpS";
constexpr wchar_t kColorHistory[] = L"T_ColorHistory";

// Columns.
namespace col {
// In T_WndPos this is SQLite's autoincrementing integer primary key, so an insert can leave it out
// and gets a fresh number.
constexpr wchar_t kID[] = L"ID";
// Text in T_WndPos, where the schema neither requires it nor makes it unique: null and duplicates
// are accepted.
constexpr wchar_t kIdt[] = L"Idt";
constexpr wchar_t kIdtPage[] = L"IdtPage";
constexpr wchar_t kValue[] = L"Value";
constexpr wchar_t kData[] = L"Data";
// x, y, width and height are spelled as in kCreateWndPosSql; SQLite ignores ASCII letter case in
// column names, but a plain string comparison in C++ does not.
constexpr wchar_t kX[] = L"x";
constexpr wchar_t kY[] = L"y";
constexpr wchar_t kWidth[] = L"width";
constexpr wchar_t kHeight[] = L"height";
constexpr wchar_t kCreateDateTime[] = L"CreateDateTime";
constexpr wchar_t kUpdateDateTime[] = L"UpdateDateTime";
constexpr wchar_t kImageShot[] = L"ImageShot";
constexpr wchar_t kImageExt[] = L"ImageExt";
constexpr wchar_t kImageData[] = L"ImageData";
constexpr wchar_t kAlpha[] = L"Alpha";
constexpr wchar_t kAutoChangeLine[] = L"AutoChangeLine";
constexpr wchar_t kAutoExternWH[] = L"AutoExternWH";
constexpr wchar_t kIsEnableUrl[] = L"IsEnableUrl";
constexpr wchar_t kText[] = L"Text";
constexpr wchar_t kRtfData[] = L"RtfData";
constexpr wchar_t kDisp[] = L"Disp";
constexpr wchar_t kColor[] = L"Color";
constexpr wchar_t kDispLabel[] = L"DispLabel";
// The underscores belong to the column's name, so it cannot be derived from the constant's.
constexpr wchar_t kImagePageR[] = L"Image_Page_R";
constexpr wchar_t kFileTitle[] = L"FileTitle";
constexpr wchar_t kDateTime[] = L"DateTime";
constexpr wchar_t kIconData[] = L"IconData";
constexpr wchar_t kFontName[] = L"FontName";
constexpr wchar_t kUrl[] = L"Url";
constexpr wchar_t kA[] = L"A";
constexpr wchar_t kR[] = L"R";
constexpr wchar_t kG[] = L"G";
constexpr wchar_t kB[] = L"B";
}  // namespace col

// Keys of T_SysConf.
namespace key {
// User database.
constexpr wchar_t kAppColor[] = L"AppColor";
// Keys are values stored in rows, not schema names: a misspelt one finds no row, where a misspelt
// table name makes SQLite reject the statement.
constexpr wchar_t kAppColorText[] = L"AppColorText";
constexpr wchar_t kUiFont[] = L"UI_Font";
constexpr wchar_t kSkipVer[] = L"SkipVer";
constexpr wchar_t kClickCreateRichEdit[] = L"ClickCreateRichEdit";
constexpr wchar_t kEnableShowRichEditTool[] = L"EnableShowRichEditTool";
constexpr wchar_t kDefRichEditFont[] = L"DefRichEditFont";
constexpr wchar_t kDefRichEditFontSize[] = L"DefRichEditFontSize";
constexpr wchar_t kLoginKey[] = L"LoginKey";
constexpr wchar_t kLoginImage[] = L"LoginImage";
constexpr wchar_t kBaseSel[] = L"BaseSel";
// Book.
constexpr wchar_t kVer[] = L"VER";
// T_SysConf exists in both databases with different keys, so this one must be looked up through
// the book's connection.
constexpr wchar_t kCurPageIdt[] = L"CurPageIdt";
constexpr wchar_t kLabelColor[] = L"LabelColor";
}  // namespace key

// The one table that the program creates itself: window positions, added to a book by the schema upgrade.
constexpr wchar_t kCreateWndPosSql[] =
    L"CREATE TABLE \"T_WndPos\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, \"Idt\" TEXT, "
    L"\"x\" INTEGER, \"y\" INTEGER, \"width\" INTEGER, \"height\" INTEGER)";

}  // namespace db
