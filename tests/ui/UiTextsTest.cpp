// The string table in two languages, the tooltip file and the title.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <QFont>
#include <QString>

#include "core/Messages.h"
#include "tests/support/TempDir.h"
#include "ui/Commands.h"
#include "ui/DialogRegistry.h"
#include "ui/MainWindow.h"
#include "ui/TooltipTable.h"
#include "ui/UiTexts.h"

namespace corv::ui {
namespace {

class TooltipFileTest : public ::testing::Test {
 protected:
  // The tooltip table and the string overrides outlive a test, so both are emptied here; otherwise
  // an entry such as 354 would replace a text in later tests.
  void TearDown() override {
    Tooltips().Clear();
    ClearStringOverrides();
  }
  // Feeds the text to the shared table as if it were a file. Entries from earlier calls in the
  // same test remain.
  int Read(const std::string& text) {
    std::istringstream in(text);
    return Tooltips().Read(in);
  }
};

TEST_F(TooltipFileTest, FileRules) {
  // Longer than the 32 characters kept of a key, so the entry is found under the shortened key.
  const std::string long_key(40, 'K');
  // The first three bytes are the UTF-8 byte order mark, which must be dropped or the first key
  // would not match. The doubled backslashes put a literal \t and \n into the file, and the reader
  // turns them into a tab and a line break.
  Read(
      "\xEF\xBB\xBFUserCalc110=First\\tfield\\nnext line\r\n"
      "no equals sign here\n"
      "UserCalc110=second entry loses\n" +
      long_key +
      "=cut key\n"
      "Empty=\n"
      "Colors1000=a=b\n");
  EXPECT_EQ(LookupString("UserCalc", 110), "First\tfield\nnext line");
  EXPECT_EQ(Tooltips().Find(long_key.substr(0, 32)), "cut key");
  // Looking up does not shorten: the full 40-character key finds nothing.
  EXPECT_FALSE(Tooltips().Find(long_key));
  // An empty text is still an entry, different from a key that is missing.
  EXPECT_EQ(Tooltips().Find("Empty"), "");
  // The first equals sign ends the key; later ones belong to the text.
  EXPECT_EQ(LookupString("Colors", 1000), "a=b");
  // The four are UserCalc110, the shortened key, Empty and Colors1000. The line without an equals
  // sign and the repeated key add nothing.
  EXPECT_EQ(Tooltips().size(), 4u);
  // A later reading only adds keys that were not there.
  Read("UserCalc110=again\nUserCalc111=new\n");
  EXPECT_EQ(LookupString("UserCalc", 110), "First\tfield\nnext line");
  EXPECT_EQ(LookupString("UserCalc", 111), "new");
  // Without an entry: the numbered text for an empty prefix, else nothing.
  EXPECT_EQ(LookupString("", 100), "Load chromatogram file");
  // Number 100 does have a built-in text, but a prefix without an entry must not fall back to it.
  EXPECT_EQ(LookupString("Other", 100), "");
  EXPECT_EQ(LookupString("", 987654), "");
}

TEST_F(TooltipFileTest, NumberedKeysReplaceTextsButNeverActAsFormats) {
  Read("354=Nope\n8=Missing: %s\n9005=%s%n%s%n\n");
  EXPECT_EQ(LookupString("", text::kAccessDenied), "Nope");
  // One %s meets one argument, so this replacement is accepted as a format.
  EXPECT_EQ(Message(8, {"RUN.CHR"}), "Missing: RUN.CHR");
  // Conversions that do not match what the caller passes: the built-in text.
  EXPECT_EQ(Message(9005), "Acquisition system is not functioning");
  // Plain lookup still returns the replacement, as nothing is formatted there; it is Message()
  // that turns it down.
  EXPECT_EQ(LookupString("", 9005), "%s%n%s%n");
}

TEST_F(TooltipFileTest, LinesAndKeysAreBounded) {
  const std::string huge(5000, 'x');
  Read("Big=" + huge + "\nAfter=ok\n");
  // The limit covers the whole line: "Big=" takes four characters, and the text gets the rest.
  EXPECT_EQ(Tooltips().Find("Big")->size(), TooltipTable::kMaxLine - 4);
  EXPECT_EQ(Tooltips().Find("After"), "ok");
}

// The file is read as every other file is: what is no regular file (a FIFO
// nobody writes, an endless device, a folder, a link loop) is refused at
// once, and a regular file is read. Each read runs in a child process with
// an alarm, so a read that blocks or never ends fails instead of hanging.
TEST_F(TooltipFileTest, InputsThatAreNoFilesAreRefusedAtOnce) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo.ini").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.File("folder.ini"));
  std::filesystem::create_symlink("loop.ini", dir.File("loop.ini"));
  test::WriteFileBytes(dir.File("tooltips.ini"), "A=1\r\nB=2\n");
  struct Case {
    std::string path;
    int entries;
  } cases[] = {{dir.File("fifo.ini"), 0},
               {"/dev/zero", 0},
               {dir.File("folder.ini"), 0},
               {dir.File("loop.ini"), 0},
               {dir.File("tooltips.ini"), 2}};
  for (const Case& c : cases) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(20);
      TooltipTable table;
      ::_exit(table.ReadFile(c.path));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << c.path << " did not end (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), c.entries) << c.path;
  }
}

TEST_F(TooltipFileTest, ControlTooltipsAndListItemKeys) {
  // A row's key is the control number followed by the one-based row: row 0 of control 110 is 1101
  // and row 9 is 11010.
  Read("UserCalc110=Formula\nUserCalc1101=First row\nUserCalc11010=Tenth row\n");
  EXPECT_EQ(ControlTooltip("UserCalc", 110, -1, false), "Formula");
  EXPECT_EQ(ControlTooltip("UserCalc", 110, -1, true), "UserCalc110=Formula");
  EXPECT_EQ(ControlTooltip("UserCalc", 110, 0, false), "First row");
  // With the last argument true the key is shown too, with the row counted from one in brackets.
  EXPECT_EQ(ControlTooltip("UserCalc", 110, 9, true), "UserCalc110(10)=Tenth row");
  EXPECT_EQ(ControlTooltip("UserCalc", 110, 3, false), "Formula");  // no text of its own
  // The number is shifted by as many digits as the row needs: 110 * 10 + 9, then 110 * 100 + 99,
  // then 110 * 1000 + 100.
  EXPECT_EQ(ListItemKeyNumber(110, 8), 1109u);
  EXPECT_EQ(ListItemKeyNumber(110, 98), 11099u);
  EXPECT_EQ(ListItemKeyNumber(110, 99), 110100u);
  // A stray conversion in a text is shown as it is.
  Read("Stray7=%s%n%d\n");
  EXPECT_EQ(ControlTooltip("Stray", 7, -1, true), "Stray7=%s%n%d");
}

// Tooltips are at most half the screen wide: a longer text wraps.
TEST(TooltipWidthTest, LongTextsWrapAtTheGivenWidth) {
  const QFont font;
  EXPECT_EQ(WrappedTooltip("Zero channel", font, 400), "Zero channel");
  const QString wrapped = WrappedTooltip(QString(200, 'x') + "\n<b>", font, 400);
  // A wrapped text becomes HTML, so markup characters in it have to be escaped to appear as typed.
  EXPECT_TRUE(wrapped.startsWith("<table width=\"400\">")) << wrapped.toStdString();
  EXPECT_TRUE(wrapped.contains("<br>&lt;b&gt;"));  // escaped, line break kept
}

TEST(FrameTitleTest, EdgeCases) {
  struct Case {
    const char* title;
    int port;
    const char* user;
    const char* expected;
  } cases[] = {
      {"", 12, "", "Corvantile - USB(12)"},
      {"", 3, "", "Corvantile - COM3"},
      {"GC-2", 12, "", "Corvantile - GC-2"},
      {"", 0, "", "Corvantile"},
      {"", 10, "", "Corvantile - USB(10)"},
      {"", 9, "", "Corvantile - COM9"},
      {"GC-2", 0, "anna", "Corvantile - GC-2 - anna"},
  };
  // A title takes the place of the port, and a user name is added at the end. Without a title,
  // ports up to 9 read COMn and from 10 on USB(n), while 0 shows no port.
  for (const Case& c : cases) EXPECT_EQ(FrameTitle(c.title, c.port, c.user), c.expected);
}

TEST(ChineseTextsTest, LanguageFollowsTheLocale) {
  // Just a probe that the locale is installed; the next line puts the process back into the C
  // locale.
  ASSERT_NE(std::setlocale(LC_ALL, "zh_CN.UTF-8"), nullptr) << "zh_CN.UTF-8 locale missing";
  std::setlocale(LC_ALL, "C");
  ::unsetenv("LANGUAGE");
  ::unsetenv("LC_ALL");
  ::setenv("LC_MESSAGES", "zh_CN.UTF-8", 1);
  EXPECT_EQ(LanguageFromEnvironment(), Language::Chinese);
  ::setenv("LANGUAGE", "en_GB:zh_CN", 1);
  // LANGUAGE outranks LC_MESSAGES, and the first name in its list decides.
  EXPECT_EQ(LanguageFromEnvironment(), Language::English);
  ::setenv("LANGUAGE", "zh_TW", 1);
  EXPECT_EQ(LanguageFromEnvironment(), Language::Chinese);
  ::unsetenv("LANGUAGE");
  ::unsetenv("LC_MESSAGES");

  // The language is global to the process, so it is set back to English at the end of the test.
  SetLanguage(Language::Chinese);
  EXPECT_EQ(LookupString(text::kSaveAllBeforeExit), "退出前全部保存?");
  EXPECT_EQ(LookupString(text::kNoPortNumber), "尚未输入 USB 端口号。");
  EXPECT_EQ(Message(msg::kFileNotFound, {"A.CHR"}), "找不到文件 A.CHR");
  EXPECT_EQ(LookupString(text::kMenuItemBase + cmd::kRun), "运行(&R)");
  // Every menu and tool-bar text has its Chinese copy.
  for (const CommandSpec& c : CommandTable()) {
    if (!c.prompt.empty()) {
      // The command table holds the English text, so an equal lookup would mean an untranslated
      // one. Empty texts are skipped because there is nothing to translate.
      EXPECT_NE(LookupString(c.id), c.prompt) << c.id;
    }
    if (!c.menu_text.empty()) {
      EXPECT_NE(LookupString(text::kMenuItemBase + c.id), c.menu_text) << c.id;
    }
  }
  for (int number : BuiltInTextNumbers()) EXPECT_TRUE(HasChineseText(number)) << number;
  SetLanguage(Language::English);
  EXPECT_EQ(LookupString(text::kSaveAllBeforeExit), "Save All before exiting?");
}

}  // namespace
}  // namespace corv::ui
