// "conf.xml": read whole, changed through the XML document class and written whole by its safe save.
#include "ConfFile.h"

#include "AppFiles.h"
#include "DateTime.h"
#include "FileIo.h"
#include "Log.h"
#include "TextUtils.h"
#include "XmlDoc.h"

namespace {

const wchar_t kConfFile[] = L"conf.xml";
const wchar_t kDeclaration[] = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
const wchar_t kRoot[] = L"Conf";
const wchar_t* const kKeys[] = {L"DBDir", L"CurDBFile", L"UpdateDate"};

std::wstring g_programFolderForTest;

std::wstring ConfPath() { return GetProgramFolder() + kConfFile; }

// True when the text holds no element and nothing but the declaration, processing instructions,
// comments and white space: the state in which a new file starts.
bool HoldsNoContent(const std::wstring& text) {
    const int n = static_cast<int>(text.size());
    for (int pos = 0;;) {
        XmlToken tok;
        CXmlDoc::NextToken(text.c_str(), n, pos, tok, nullptr);
        if (tok.kind == XmlTokEnd) return true;
        if (tok.kind != XmlTokPi && tok.kind != XmlTokWhite && tok.kind != XmlTokComment) return false;
        pos = tok.offset + tok.length;
    }
}

// A document that can be changed and written back: one root element "Conf", or nothing yet.
bool IsSound(const CXmlDoc& doc) {
    const XmlElemRecord* top = doc.GetRecord(0);
    if (!top) return false;
    if (!top->firstChild) return HoldsNoContent(doc.GetDocText());
    return doc.IsWellFormed() && doc.GetTagName(top->firstChild) == kRoot;
}

// Moves into the first top-level "Conf", adding it when missing; the position is then before its first child.
bool EnterConf(CXmlDoc& doc) {
    doc.SetCurrent(0);
    while (doc.LeaveElement()) {
    }
    doc.SetCurrent(0);
    if (!doc.FindElement(kRoot)) {
        doc.SetCurrent(0);
        if (!doc.AddElement(kRoot)) return false;
    }
    return doc.EnterElement();
}

// Position of the first child of the current parent with that name; 0 when there is none.
int FindChild(CXmlDoc& doc, const wchar_t* name) {
    doc.SetCurrent(0);
    return doc.FindElement(name) ? doc.GetCurrent() : 0;
}

// The values of a damaged document that can still be read: of each name the first whole element
// that lies in a "Conf" or, where the damage cut "Conf" short, at the top level.
void Salvage(const CXmlDoc& damaged, std::wstring values[3]) {
    bool found[3] = {};
    for (int pos = 1; pos < damaged.GetRecordCount(); ++pos) {
        const XmlElemRecord* r = damaged.GetRecord(pos);
        if (!r || (r->flags & (CXmlDoc::ElemUnended | CXmlDoc::ElemIllFormed | CXmlDoc::ElemFree))) continue;
        if (r->parent && damaged.GetTagName(r->parent) != kRoot) continue;
        std::wstring name = damaged.GetTagName(pos);
        for (int i = 0; i < 3; ++i) {
            if (found[i] || name != kKeys[i]) continue;
            found[i] = true;
            values[i] = damaged.GetElementData(pos);
        }
    }
}

// Reads the file into doc, positioned inside "Conf". Returns the status; with Unreadable the
// document holds whatever could be read and must not be written.
ConfStatus Load(CXmlDoc& doc) {
    const std::wstring path = ConfPath();
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            doc.SetDocText(kDeclaration);
            EnterConf(doc);
            return ConfStatus::Unreadable;
        }
        doc.SetDocText(kDeclaration);
        if (!doc.SaveFile(path)) g_Log.Write(TLog::Warning, L"conf.xml could not be created");
        EnterConf(doc);
        return ConfStatus::Created;
    }
    std::string bytes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || !ReadWholeFile(path, bytes)) {
        doc.SetDocText(kDeclaration);
        EnterConf(doc);
        return ConfStatus::Unreadable;
    }
    if (bytes.empty()) {
        // An empty file holds nothing to keep: it starts anew like a missing one.
        doc.SetDocText(kDeclaration);
        if (!doc.SaveFile(path)) g_Log.Write(TLog::Warning, L"conf.xml could not be written");
        EnterConf(doc);
        return ConfStatus::Created;
    }
    // Read and parsed in two steps: an ill-formed document is still indexed as far as it goes.
    CXmlDoc read;
    std::wstring text, events;
    uint32_t flags = 0;
    bool decoded = CXmlDoc::ReadTextFile(path, text, events, flags);
    if (decoded) {
        read.SetDocText(text);
        read.SetDocFlags(flags);
    }
    if (decoded && IsSound(read)) {
        doc.SetDocText(read.GetDocText());
        doc.SetDocFlags(read.GetDocFlags());
        EnterConf(doc);
        return ConfStatus::Ok;
    }

    // Damaged: keep the old file beside the new one, carry over what can still be read.
    std::wstring values[3];
    if (decoded) Salvage(read, values);
    doc.SetDocText(kDeclaration);
    EnterConf(doc);
    for (int i = 0; i < 3; ++i) {
        if (values[i].empty()) continue;
        doc.SetCurrent(0);
        doc.AddElement(kKeys[i], values[i].c_str());
    }
    const std::wstring folder = GetProgramFolder();
    const std::wstring kept = MakeUniqueFileName(L"conf_damaged", folder, L"", L".xml");
    if (!::CopyFileW(path.c_str(), (folder + kept).c_str(), TRUE)) {
        g_Log.Write(TLog::Error, L"conf.xml is damaged and could not be set aside; it is left as it is");
        return ConfStatus::Unreadable;
    }
    if (!doc.SaveFile(path)) {
        g_Log.Write(TLog::Error, L"conf.xml is damaged and could not be rewritten; a copy is %s", kept.c_str());
        return ConfStatus::Unreadable;
    }
    g_Log.Write(TLog::Warning, L"conf.xml was damaged; the old file is kept as %s", kept.c_str());
    return ConfStatus::Repaired;
}

std::wstring GetValue(const wchar_t* name, ConfStatus* status) {
    CXmlDoc doc;
    ConfStatus st = Load(doc);
    if (status) *status = st;
    int pos = FindChild(doc, name);
    return pos ? doc.GetElementData(pos) : std::wstring();
}

// Sets the first element of that name inside "Conf" (added when missing) and writes the file.
bool SetValue(const wchar_t* name, const std::wstring& value) {
    CXmlDoc doc;
    if (Load(doc) == ConfStatus::Unreadable) return false;
    int pos = FindChild(doc, name);
    if (pos && !doc.SetElementData(pos, value)) {
        // An element with markup inside cannot take text: it is replaced by a plain one.
        doc.RemoveElement(pos);
        pos = 0;
    }
    if (!pos) {
        doc.SetCurrent(0);
        if (!doc.AddElement(name, value.c_str())) return false;
    }
    return doc.SaveFile(ConfPath());
}

}  // namespace

std::wstring GetProgramFolder() {
    if (!g_programFolderForTest.empty()) return g_programFolderForTest;
    return GetExeFolder();
}

void SetProgramFolderForTest(const std::wstring& folder) {
    g_programFolderForTest = folder;
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') g_programFolderForTest += L'\\';
}

std::wstring ConfGetDBDir(ConfStatus* status) { return GetValue(kKeys[0], status); }
std::wstring ConfGetCurDBFile(ConfStatus* status) { return GetValue(kKeys[1], status); }

bool ConfGetUpdateDate(SYSTEMTIME* date, ConfStatus* status) {
    CXmlDoc doc;
    ConfStatus st = Load(doc);
    if (status) *status = st;
    int pos = FindChild(doc, kKeys[2]);
    std::wstring text;
    if (pos) {
        text = doc.GetElementData(pos);
    } else if (st != ConfStatus::Unreadable) {
        doc.SetCurrent(0);
        if (doc.AddElement(kKeys[2])) doc.SaveFile(ConfPath());
    }
    SYSTEMTIME parsed = {};
    bool valid = classlib::ParseTime(text, &parsed) && text.size() == 10;
    if (date) *date = valid ? parsed : SYSTEMTIME{};
    return valid;
}

bool ConfSetDBDir(const std::wstring& folder) { return SetValue(kKeys[0], folder); }
bool ConfSetCurDBFile(const std::wstring& name) { return SetValue(kKeys[1], name); }
bool ConfSetUpdateDate() { return SetValue(kKeys[2], GetTodayText()); }
