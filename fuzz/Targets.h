// The readers the fuzz program feeds: RTF into the editor's document, XML documents, clipboard bitmaps.
#pragma once
#include <string>
#include <vector>

namespace fuzz {

struct Target {
    const char* name;                 // "rtf", "xml", "dib": also the fixture subfolder
    std::vector<std::string> seeds;   // files the program itself writes
    std::vector<std::string> tokens;  // pieces of the format inserted by mutations
    void (*run)(const std::string& input);
};

// Every target with its seed corpus, written into `workFolder` (which must end in a backslash and
// belongs to this run: its files are made and removed freely).
std::vector<Target> MakeTargets(const std::wstring& workFolder);

// Removes the files the readers left in the work folder and the editor's temporary folder.
void CleanWorkFiles();

}  // namespace fuzz
