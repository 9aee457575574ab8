// The resource script reader: the resource compiler's style defaults, names,
// ids and classes, the preprocessor, and a clear message naming the line for
// everything it does not accept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/formats/icon_image.h"
#include "resources/rcgen/rc_build.h"
#include "resources/rcgen/rc_script.h"
#include "resources/rcgen/rc_tokens.h"
#include "tests/resources/resources_test_support.h"

namespace {

std::string FixtureDir() {
  std::string dir = testing::TempDir();
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir;
}

void WriteFixture(const std::string& name, const std::string& text) {
  std::ofstream out(rcgen::JoinPath(FixtureDir(), name), std::ios::binary | std::ios::trunc);
  out << text;
}

bool Parse(const std::string& text, rcgen::Script* script, std::string* error) {
  std::vector<rcgen::Token> tokens;
  return rcgen::TokenizeScriptText(text, "t.rc", FixtureDir(), &tokens, error) &&
         rcgen::ParseScript(tokens, script, error);
}

// A one-control dialog around `control`.
std::string DialogWith(const std::string& control) {
  return "LANGUAGE 9, 1\nD DIALOG 0, 0, 10, 10\nBEGIN\n  CONTROL " + control + "\nEND\n";
}

TEST(ScriptReader, ControlStylesStartFromChildAndVisible) {
  const struct {
    const char* style;
    DWORD expected;
  } cases[] = {
      {"BS_PUSHBUTTON", 0x50000000},
      {"WS_TABSTOP | BS_DEFPUSHBUTTON", 0x50010001},
      {"NOT WS_VISIBLE | WS_TABSTOP", 0x40010000},
      {"WS_TABSTOP | NOT WS_VISIBLE", 0x40010000},
      {"SS_ICON | WS_BORDER | SS_SUNKEN | NOT WS_GROUP | NOT WS_TABSTOP", 0x50801003},
      {"WS_GROUP | NOT WS_GROUP", 0x50000000},
      {"NOT WS_GROUP | WS_GROUP", 0x50020000},
      {"0x1000L | (1 | 2)", 0x50001003},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    rcgen::Script script;
    std::string error;
    ASSERT_TRUE(Parse(DialogWith(std::string("\"x\", 1, \"BUTTON\", ") + c.style + ", 0, 0, 5, 5"), &script, &error))
        << error;
    ASSERT_EQ(script.dialogs.size(), 1u);
    ASSERT_EQ(script.dialogs[0].dialog.items.size(), 1u);
    EXPECT_EQ(script.dialogs[0].dialog.items[0].style, c.expected) << std::hex << script.dialogs[0].dialog.items[0].style;
  }
}

TEST(ScriptReader, DialogStyleDefaults) {
  const struct {
    const char* options;
    DWORD expected;
  } cases[] = {
      {"", 0x80880000},                                          // WS_POPUP | WS_BORDER | WS_SYSMENU
      {"CAPTION \"c\"", 0x80C80000},                             // + WS_CAPTION
      {"FONT 8, \"Arial\"", 0x80880040},                         // + DS_SETFONT
      {"STYLE WS_POPUP", 0x80000000},                            // STYLE replaces the default
      {"CAPTION \"c\"\nSTYLE WS_POPUP\nFONT 8, \"A\"", 0x80C00040},  // in any order
      {"STYLE WS_CHILD | DS_MODALFRAME", 0x40000080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    rcgen::Script script;
    std::string error;
    ASSERT_TRUE(Parse(std::string("LANGUAGE 9, 1\nD DIALOG 1, 2, 3, 4\n") + c.options + "\nBEGIN\nEND\n", &script,
                      &error))
        << error;
    ASSERT_EQ(script.dialogs.size(), 1u);
    EXPECT_EQ(script.dialogs[0].dialog.style, c.expected) << std::hex << script.dialogs[0].dialog.style;
  }
}

TEST(ScriptReader, NamesIdsClassesAndTexts) {
  rcgen::Script script;
  std::string error;
  ASSERT_TRUE(Parse("LANGUAGE LANG_SPANISH, SUBLANG_SPANISH_MODERN\n"
                    "panel DIALOG 0, 0, 10, 10\n"
                    "EXSTYLE 0x8\n"
                    "{\n"
                    "  CONTROL \"\", -1, \"button\", 0, -5, 0, 1, 1\n"
                    "  CONTROL 32512, 65535, \"Static\", SS_ICON, 0, 0, 1, 1\n"
                    "  CONTROL \"a\"\"b\\\\c\\n\", 2, \"MyClass\", 0, 0, 0, 1, 1, 0x200\n"
                    "  CONTROL \"e\", 3, \"EDIT\", 0, 0, 0, 1, 1\n"
                    "}\n"
                    "7 DIALOG 0, 0, 1, 1 BEGIN END\n"
                    "LANGUAGE LANG_ENGLISH, SUBLANG_DEFAULT\n"
                    "\"Quoted\" DIALOG 0, 0, 1, 1 BEGIN END\n",
                    &script, &error))
      << error;
  ASSERT_EQ(script.dialogs.size(), 3u);
  const rcgen::DialogStatement& panel = script.dialogs[0];
  EXPECT_FALSE(panel.name.isOrdinal);
  EXPECT_EQ(panel.name.text, "PANEL");
  EXPECT_EQ(panel.language, 3082);
  EXPECT_EQ(panel.dialog.exStyle, 0x8u);
  ASSERT_EQ(panel.dialog.items.size(), 4u);
  const auto& items = panel.dialog.items;
  EXPECT_EQ(items[0].id, 0xFFFF);
  EXPECT_EQ(items[0].x, -5);
  // Classes are names, upper-cased, predefined ones included.
  EXPECT_FALSE(items[0].windowClass.isOrdinal);
  EXPECT_EQ(items[0].windowClass.text, "BUTTON");
  EXPECT_FALSE(items[0].title.isOrdinal);
  EXPECT_EQ(items[0].title.text, "");
  EXPECT_EQ(items[1].id, 0xFFFF);
  EXPECT_FALSE(items[1].windowClass.isOrdinal);
  EXPECT_EQ(items[1].windowClass.text, "STATIC");
  EXPECT_TRUE(items[1].title.isOrdinal);
  EXPECT_EQ(items[1].title.ordinal, 32512);
  EXPECT_FALSE(items[2].windowClass.isOrdinal);
  EXPECT_EQ(items[2].windowClass.text, "MYCLASS");
  EXPECT_EQ(items[2].title.text, "a\"b\\c\n");
  EXPECT_EQ(items[2].exStyle, 0x200u);
  EXPECT_FALSE(items[3].windowClass.isOrdinal);
  EXPECT_EQ(items[3].windowClass.text, "EDIT");
  EXPECT_TRUE(script.dialogs[1].name.isOrdinal);
  EXPECT_EQ(script.dialogs[1].name.ordinal, 7);
  EXPECT_EQ(script.dialogs[2].name.text, "QUOTED");
  EXPECT_EQ(script.dialogs[2].language, 0x0409);
}

TEST(ScriptReader, PreprocessorIncludesDefinesAndConditions) {
  WriteFixture("reader_ids.h",
               "/* ids */\n#ifndef READER_IDS_H\n#define READER_IDS_H\n"
               "#define ID_NONE (-1)\n#define ID_BASE 1000\n#define ID_NEXT ID_BASE + 1  // a comment\n"
               "#endif\n");
  rcgen::Script script;
  std::string error;
  ASSERT_TRUE(Parse("#include <windows.h>\n"
                    "#include \"reader_ids.h\"\n"
                    "#include \"reader_ids.h\"\n"
                    "#ifdef ID_BASE\n#define PICKED 5\n#else\n#define PICKED 6\n#endif\n"
                    "#ifndef ID_BASE\nthis text is skipped ' @\n#endif\n"
                    "#define GONE 1\n#undef GONE\n#ifdef GONE\n#error never\n#endif\n"
                    "LANGUAGE 9, /* inline */ 1\n"
                    "D DIALOG 0, 0, 1, 1\nBEGIN\n"
                    "  CONTROL \"a\", ID_NONE, \"BUTTON\", 0, PICKED, 0, 1, 1\n"
                    "  CONTROL \"b\", ID_NEXT, \"BUTTON\", 0, 0, 0, 1, 1\n"
                    "END\n",
                    &script, &error))
      << error;
  ASSERT_EQ(script.dialogs.size(), 1u);
  ASSERT_EQ(script.dialogs[0].dialog.items.size(), 2u);
  EXPECT_EQ(script.dialogs[0].dialog.items[0].id, 0xFFFF);
  EXPECT_EQ(script.dialogs[0].dialog.items[0].x, 5);
  EXPECT_EQ(script.dialogs[0].dialog.items[1].id, 1001);
}

TEST(ScriptReader, Utf8TextNeedsTheCodePage) {
  rcgen::Script script;
  std::string error;
  ASSERT_TRUE(Parse("#pragma code_page(65001)\nLANGUAGE 9, 1\nD DIALOG 0, 0, 1, 1\nCAPTION \"órbita €\"\nBEGIN END\n",
                    &script, &error))
      << error;
  EXPECT_EQ(script.dialogs[0].dialog.caption, "órbita €");
  EXPECT_FALSE(Parse("LANGUAGE 9, 1\nD DIALOG 0, 0, 1, 1\nCAPTION \"órbita\"\nBEGIN END\n", &script, &error));
  EXPECT_EQ(error, "t.rc:3: non-ASCII text needs #pragma code_page(65001) before it");
}

TEST(ScriptReader, RejectsWhatItDoesNotKnowWithTheLine) {
  const struct {
    std::string script;
    const char* message;
  } cases[] = {
      {DialogWith("\"x\", 1, \"BUTTON\", WS_BOGUS, 0, 0, 1, 1"), "t.rc:4: unknown name 'WS_BOGUS'"},
      {DialogWith("\"x\", 1 \"BUTTON\", 0, 0, 0, 1, 1"), "t.rc:4: expected ',' after the control id, found \"BUTTON\""},
      {DialogWith("\"x\", 70000, \"BUTTON\", 0, 0, 0, 1, 1"), "t.rc:4: control id out of range"},
      {DialogWith("\"x\", 1, \"BUTTON\", 0, 40000, 0, 1, 1"), "t.rc:4: x out of range"},
      {DialogWith("\"x\", NOT 1, \"BUTTON\", 0, 0, 0, 1, 1"), "t.rc:4: NOT is only allowed in a style"},
      {DialogWith("\"x\", 1, BUTTON, 0, 0, 0, 1, 1"), "t.rc:4: expected the control's class name, found 'BUTTON'"},
      {"LANGUAGE 9, 1\nD DIALOG 0, 0, 1, 1\nBEGIN\n  PUSHBUTTON \"x\", 1, 0, 0, 1, 1\nEND\n",
       "t.rc:4: expected CONTROL or END, found 'PUSHBUTTON'"},
      {"LANGUAGE 9, 1\nD DIALOG 0, 0, 1, 1\nBEGIN\n", "t.rc:3: expected CONTROL or END at the end"},
      {"D DIALOG 0, 0, 1, 1\nBEGIN\nEND\n", "t.rc:1: resource before any LANGUAGE statement"},
      {"LANGUAGE 9, 1\nM MENU\n", "t.rc:2: unsupported resource type 'MENU'"},
      {"LANGUAGE 0x400, 1\n", "t.rc:1: primary language out of range"},
      {"LANGUAGE 9, 1\nD DIALOG 0, 0, 1, 1\nCAPTION \"open\nBEGIN END\n", "t.rc:3: string without its closing quote"},
      {"LANGUAGE 9, 1\nD DIALOG 0, 0, 1, 1\nCAPTION \"a\\q\"\n", "t.rc:3: unsupported escape in a string"},
      {"#pragma code_page(65001)\nLANGUAGE 9, 1\nD DIALOG 0, 0, 1, 1\nCAPTION \"\xC3(\"\n",
       "t.rc:4: malformed UTF-8 in a string"},
      {"#pragma code_page(1252)\n", "t.rc:1: only #pragma code_page(65001) (UTF-8) is supported"},
      {"#pragma once\n", "t.rc:1: unsupported #pragma"},
      {"#define F(x) x\n", "t.rc:1: macros with parameters are not supported"},
      {"#if 1\n", "t.rc:1: unsupported directive #if"},
      {"#ifndef A\n", "t.rc: #ifdef or #ifndef without #endif"},
      {"\n#endif\n", "t.rc:2: #endif without #ifdef or #ifndef"},
      {"#ifdef A\n#else\n#else\n#endif\n", "t.rc:3: second #else"},
      {"/* never closed\n", "t.rc:1: comment without its closing */"},
      {"\n#include \"no_such_header.h\"\n", "t.rc:2: cannot read "},
      {"#define A B\n#define B A\nLANGUAGE A, 1\n", "t.rc:3: macro "},
      {"LANGUAGE 0x100000000, 1\n", "t.rc:1: number too large for 32 bits"},
      {"LANGUAGE 9, 1 @\n", "t.rc:1: unexpected character '@'"},
      {"LANGUAGE 9, 1\n0 ICON \"x.ico\"\n", "t.rc:2: resource number out of range 1 to 65535"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    rcgen::Script script;
    std::string error;
    EXPECT_FALSE(Parse(c.script, &script, &error));
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << "message: " << error;
  }
}

// ------------------------------------------------------------------ building

bool Build(const std::string& text, std::vector<rcgen::BuiltResource>* built, std::string* error) {
  rcgen::Script script;
  return Parse(text, &script, error) && rcgen::BuildResources(script, built, error);
}

TEST(ResourceBuilder, NumbersIconImagesAcrossTheScriptAndSortsLikeAModule) {
  const std::string ico = resources_test::SourcePath("resources/kelvane.ico");
  std::vector<rcgen::BuiltResource> built;
  std::string error;
  ASSERT_TRUE(Build("LANGUAGE 9, 1\n"
                    "b DIALOG 0, 0, 1, 1 BEGIN END\n"
                    "20 ICON \"" + ico + "\"\n"
                    "5 DIALOG 0, 0, 1, 1 BEGIN END\n"
                    "10 ICON \"" + ico + "\"\n"
                    "a DIALOG 0, 0, 1, 1 BEGIN END\n"
                    "LANGUAGE 10, 3\n"
                    "a DIALOG 0, 0, 1, 1 BEGIN END\n",
                    &built, &error))
      << error;
  struct Entry {
    WORD type;
    const char* name;  // null: numbered
    WORD number;
    WORD language;
  };
  const Entry expected[] = {
      {3, nullptr, 1, 0x409},  {3, nullptr, 2, 0x409},  {3, nullptr, 3, 0x409}, {3, nullptr, 4, 0x409},
      {5, "A", 0, 0x409},      {5, "A", 0, 3082},       {5, "B", 0, 0x409},     {5, nullptr, 5, 0x409},
      {14, nullptr, 10, 0x409}, {14, nullptr, 20, 0x409},
  };
  ASSERT_EQ(built.size(), sizeof expected / sizeof expected[0]);
  for (size_t i = 0; i < built.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(built[i].type, expected[i].type);
    EXPECT_EQ(built[i].name.isOrdinal, expected[i].name == nullptr);
    if (expected[i].name != nullptr) EXPECT_EQ(built[i].name.text, expected[i].name);
    else EXPECT_EQ(built[i].name.ordinal, expected[i].number);
    EXPECT_EQ(built[i].language, expected[i].language);
  }
  // The first ICON statement (20) got images 1 and 2, the second (10) 3 and 4.
  std::vector<layer::GroupIconEntry> group;
  ASSERT_TRUE(layer::ParseGroupIcon(built[9].data.data(), built[9].data.size(), &group, &error)) << error;
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group[0].id, 1);
  EXPECT_EQ(group[1].id, 2);
  ASSERT_TRUE(layer::ParseGroupIcon(built[8].data.data(), built[8].data.size(), &group, &error)) << error;
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group[0].id, 3);
  EXPECT_EQ(group[1].id, 4);
}

TEST(ResourceBuilder, ReportsBadIconsAndDuplicates) {
  WriteFixture("not_an_icon.ico", "plain text, not an icon");
  const struct {
    std::string script;
    const char* message;
  } cases[] = {
      {"LANGUAGE 9, 1\n1 ICON \"no_such_icon.ico\"\n", "t.rc:2: cannot read the icon file "},
      {"LANGUAGE 9, 1\n1 ICON \"not_an_icon.ico\"\n", "t.rc:2: "},
      {"LANGUAGE 9, 1\nd DIALOG 0, 0, 1, 1 BEGIN END\nD DIALOG 0, 0, 1, 1 BEGIN END\n",
       "two resources of type 5 named D in one language"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<rcgen::BuiltResource> built;
    std::string error;
    EXPECT_FALSE(Build(c.script, &built, &error));
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << "message: " << error;
  }
}

// A folder named where a file belongs is refused as unreadable, never read as
// an empty file or left to end the build with an exception; and whatever
// the script's strings hold, a message stays one line.
TEST(ResourceBuilder, FoldersAreNotFilesAndMessagesStayOneLine) {
  const std::string dir = FixtureDir();
  std::filesystem::create_directories(dir + "/reader_folder");
  const struct {
    std::string script;
    std::string message;
  } cases[] = {
      {"#include \"reader_folder\"\n", "t.rc:1: cannot read " + dir + "/reader_folder: Is a directory"},
      {"LANGUAGE 9, 1\n1 ICON \"reader_folder\"\n",
       "t.rc:2: cannot read the icon file " + dir + "/reader_folder: Is a directory"},
      {"LANGUAGE 9, 1\n1 ICON \"\"\n", "t.rc:2: cannot read the icon file " + dir + "/: Is a directory"},
      {"LANGUAGE 9, 1\n1 ICON \"a\\nb\\t.ico\"\n",
       "t.rc:2: cannot read the icon file " + dir + "/a\\nb\\t.ico: No such file or directory"},
      {"LANGUAGE 9, 1\nD DIALOG 0, 0, 1, 1\nCAPTION \"a\" \"b\\r\\nc\"\n",
       "t.rc:3: expected BEGIN or a dialog option, found \"b\\r\\nc\""},
      {"LANGUAGE 9, 1 \x01\n", "t.rc:1: unexpected character '\\x01'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<rcgen::BuiltResource> built;
    std::string error;
    EXPECT_FALSE(Build(c.script, &built, &error));
    EXPECT_EQ(error, c.message);
  }
}

// A resource named by a string with control characters is written into the
// table as escapes: the generated source keeps every literal on its line.
TEST(ResourceBuilder, NamesWithControlCharactersStayInTheirLiteral) {
  std::vector<rcgen::BuiltResource> built;
  std::string error;
  ASSERT_TRUE(Build("LANGUAGE 9, 1\n\"a\\nb\\\"\" DIALOG 0, 0, 1, 1\nBEGIN\nEND\n", &built, &error)) << error;
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0].name.text, "A\nB\"");
  const std::string table = rcgen::EmitResourceTable(built, "t.rc");
  EXPECT_NE(table.find("RT_DIALOG, \"A\\012B\\\"\", 1033"), std::string::npos) << table;
  EXPECT_NE(table.find("// RT_DIALOG A\\nB\", language"), std::string::npos) << table;
  EXPECT_EQ(table.find("A\nB"), std::string::npos) << table;
}

}  // namespace
