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

struct Export {
    std::string name;
    int ordinal;
};

std::vector<Export> ReadDefFile(const std::wstring& path) {
    std::vector<Export> out;
    std::ifstream in(path.c_str());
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
