// Every export of Vantle.def is offered by the built Vantle.dll under its ordinal, and never by name.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ProgramDir.h"
#include "Raii.h"

namespace {

// Reads the module definition file into pairs of name and ordinal, then holds that table against
// the loaded library and against a fixed list of editor ordinals. The first test needs the DLL,
// while the second works on the text alone. Both collect the ordinals in a set, for the duplicate
// check in one and the lookups in the other.
struct Export {
    std::string name;
    int ordinal;
};

std::vector<Export> ReadDefFile(const std::wstring& path) {
    std::vector<Export> out;
    std::ifstream in(path.c_str());
    // Takes TFoo and 1500 from a line such as "TFoo @1500 NONAME"; a line without NONAME is
    // skipped.
    std::regex line(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s+@(\d+)\s+NONAME\b)");
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        if (std::regex_search(text, m, line)) out.push_back({m[1], std::stoi(m[2])});
    }
    return out;
}

}  // namespace

TEST(ExportTableTest, EveryDefEntryResolvesByOrdinalOnly) {
    std::vector<Export> table = ReadDefFile(ProgramDirFile(L"testdata\\Vantle.def"));
    // A file that can't be opened gives an empty table, and the loop below would then pass without
    // checking anything.
    ASSERT_GT(table.size(), 50u);
    raii::Module vantle(::LoadLibraryW(ProgramDirFile(L"Vantle.dll").c_str()));
    ASSERT_TRUE(vantle);
    std::set<int> seen;
    for (const Export& e : table) {
        EXPECT_TRUE(seen.insert(e.ordinal).second) << "ordinal given twice: " << e.ordinal;
        EXPECT_NE(nullptr, ::GetProcAddress(vantle.get(), MAKEINTRESOURCEA(e.ordinal))) << e.name << " @" << e.ordinal;
        EXPECT_EQ(nullptr, ::GetProcAddress(vantle.get(), e.name.c_str())) << e.name << " is exported by name";
    }
}

TEST(ExportTableTest, EveryEditorOrdinalIsInTheTable) {
    std::vector<Export> table = ReadDefFile(ProgramDirFile(L"testdata\\Vantle.def"));
    std::set<int> ordinals;
    for (const Export& e : table) ordinals.insert(e.ordinal);
    std::vector<int> editor;
    for (int o = 1301; o <= 1334; ++o) editor.push_back(o);
    for (int o = 1344; o <= 1351; ++o) editor.push_back(o);
    // 34 ordinals from 1301 to 1334 and 8 from 1344 to 1351 make 42.
    ASSERT_EQ(42u, editor.size());
    for (int o : editor) EXPECT_TRUE(ordinals.count(o)) << "editor ordinal " << o << " is missing";
    for (int o = 1335; o <= 1343; ++o) EXPECT_FALSE(ordinals.count(o)) << o << " lies in the editor's gap";
    EXPECT_TRUE(ordinals.count(10021)) << "TCombineRtf";
}
