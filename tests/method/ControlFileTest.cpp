/*
 * Exercises saving and loading of method files, going through real files in a temporary folder and
 * a headless host that records messages. A test usually fills a Method or writes tagged lines with
 * ControlText, runs a save or load on its context, then reads the result back from the same
 * Method's channels, settings and reports. Because a load writes into whatever the Method already
 * holds, tests about kept values preset them first, and tests about defaults or range checks build
 * a new Method per case. Passwords take a second path, through a credential store, so a saved file
 * and its store have to be used together.
 */
#include "method/ControlFile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/Channel.h"
#include "core/TimeBase.h"
#include "method/CredentialStore.h"
#include "method/EventTable.h"
#include "method/Program.h"
#include "method/SettingsFile.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// A byte order mark, then the type line. Saved files are expected to begin with exactly these
// bytes, and hand-written ones are given the same start so that the loader accepts them.
constexpr std::string_view kHeader = "\xEF\xBB\xBF<TYPE>=CONTROL\r\n";

// A control file made of `lines`, each "<KEY>=value".
std::string ControlText(const std::vector<std::string>& lines) {
  // The conversion is spelled out because a string_view does not turn into a std::string
  // implicitly.
  std::string text(kHeader);
  // The order of the lines is kept, which matters because the loader stops at the first line that
  // is not a tagged one.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Six channels, the method and everything a load needs, fresh per use.
struct Method {
  // The user's credential store is shared by every method the user loads;
  // `shared` stands for it, else each method has its own.
  explicit Method(std::string program_dir, CredentialStore* shared = nullptr) {
    // Default member initialisers run before this body, so ctx is already tied to the members
    // below when its remaining parts are filled in.
    ctx.program_dir = std::move(program_dir);
    // This may point into the object itself, and the hook below captures this, so a Method has to
    // stay where it was built: a copy would still refer to the first one's members.
    ctx.credentials = shared != nullptr ? shared : &credentials;
    // Stands in for the component reader: it notes the channel index and the resolved path, so a
    // test can see which files a load asks for without providing them. It reports failure, and a
    // load still succeeds despite that.
    ctx.hooks.read_components = [this](Channel& c, const std::string& path) {
      component_reads.emplace_back(c.index, path);
      return false;
    };
  }
  // Gives the settings as key and value texts, so two methods can be compared with one expression.
  // A set password is listed as asterisks, so equal listings do not prove equal passwords.
  std::vector<std::pair<std::string, std::string>> Listing() const {
    return ControlFileSettings(ctx);
  }

  HeadlessHost host;
  ChannelTable channels;
  ControlFile method;
  MemoryCredentialStore credentials;
  // Declared after the three members it is built from, since members are initialised in
  // declaration order.
  ControlFileContext ctx{channels, method, host};
  std::vector<std::pair<int, std::string>> component_reads;
};

// A configuration in which as many settings as possible differ from their
// defaults, in every value form.
void Configure(Method& m, const std::string& program_dir) {
  // Expected texts and values in several tests are traced back to the numbers set here, so a
  // change here has to be carried over to them.
  OverallSettings& o = m.method.overall;
  o.display_start = -250;
  o.display_end = 123456;
  o.data_file_path = "/srv/lab data";
  o.unknown_label = "(none)";
  o.limit_names[1].name = "Quant. Lim.";
  o.limit_names[2].key = "PQ";
  o.mdl_limit = 0.125;
  // Starts with the character that opens a key, to show that a value is not mistaken for one.
  o.mdl_limit_name = "<MDL";
  o.gradient_min = -5;
  o.gradient_max = 1000;
  o.smooth_target_channel = 4;
  o.pump_speed = 1.75;
  // Six decimals are what the saved form of such a number holds (0.125 is written as 0.125000), so
  // this value survives a round trip exactly; a seventh decimal would not.
  o.pump_calibration_out[3] = 1499.999999;
  o.board_model = kBoardU1;
  o.printer_name = "Lab printer";
  o.three_d.max_y = 2.5;
  o.window_title = "Über-GC";
  o.email_server = "mail.example";
  o.email_username = "lab";
  // Contains the equals sign, comma and angle brackets that have a meaning in the file. The text
  // must come back unchanged from the store, as the file gets an empty value.
  o.email_password = "s3cret,with=odd<chars>";
  o.email_port = 587;
  // Counted from 0 here but from 1 in the file, where it appears as 3.
  o.print_channel = 2;
  o.print_multi_channels = {0, 1, 0, 1, 0, 1};
  o.retention_color = {1, 2, 3};
  o.overlay_thickness = 2;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    Channel& c = m.channels[ch];
    c.active = ch % 2;
    // Index and rate belong together: 3 is the table position of 10 Hz. The channels share one
    // rate because a save writes channel 1's rate for every channel, so differing rates would not
    // survive the round trip.
    c.rate_index = 3;
    c.rate_hz = 10;
    // Differs per channel, so a test can tell whose block was loaded: index 3 gives 5003.
    c.run_length = 5000 + ch;
    c.display_min = -1.5;
    c.instrument = "GC-" + std::to_string(ch + 1) + " ä";
    c.port_name = "5123";
    c.group = ch / 2;
    // Lies below the program folder, so it is saved relative to it, as .\programs/oven0.tem for
    // the first channel, and made absolute again on load.
    c.temp_file = program_dir + "/programs/oven" + std::to_string(ch) + ".tem";
    // Lies outside the program folder and is therefore saved as it stands.
    c.event_file = "C:\\methods\\run.evt";
    c.component_file = "mix.cpt";
    // Runs from 5 down to 0, which stays inside the range the loader accepts; a value of 6 would
    // be replaced by -1 on load.
    c.baseline_channel = 5 - ch;
    c.merge[static_cast<size_t>(ch)] = 1;
    c.overlay_factor_y = 0.333333;
    c.results_fixed_filename = program_dir + "/results/fixed.res";
    c.postrun_filename_list = "a.chr|b.chr|c.chr";
    c.postrun_command = "QUIT";
    c.copy_channel = (ch + 1) % kChannelCount;
    c.log_filename = "LOG" + std::to_string(ch) + ".LOG";
    c.ftp_address = "ftp" + std::to_string(ch) + ".example";
    // One channel has a password and five have none, which shows that empty passwords are not
    // filed in the store.
    c.ftp_password = ch == 3 ? "ftp-pass" : "";
    c.event_descriptions[7] = "Valve H";
    c.peak_sensitivity = 80.5;
    c.sample_name = "Sample, \"quoted\"";
    // Mixes both kinds of line break. A value has to fit on one line of the file, so a carriage
    // return is saved as byte 2 and a line feed as byte 1, which keeps the two kinds apart.
    c.conditions = "Line one\r\nLine two\nLine three";
    c.datalogger_output_channel = 5;
    c.autorange_high = 2500;
    c.autorange_relay = 7;
    ReportSettings& r = m.method.reports[static_cast<size_t>(ch)];
    r.copies = 2;
    r.header_fields[20] = 1;
    r.header_font.face_name = "Arial";
    r.header_font.height = -13;
    r.header_font.weight = 700;
    r.conf_channel = 5;
    // Deliberately out of numeric order: the sequence of the fields is part of the setting and is
    // saved as F0,1,63,11.
    r.report_fields = {0, 1, 63, 11};
    r.left_fields = {2};
    r.chart_speed = 2.54;
    r.column_titles[63] = "Last column";
  }
}

// The test framework builds a new fixture for each test, so files of one test are not visible to
// another.
class ControlFileTest : public ::testing::Test {
 protected:
  // Just a path: the folder is not created here, and a test that needs files in it has to create
  // it first.
  std::string Program() const { return dir_.path() + "/prog"; }
  TempDir dir_;
};

// Passes the settings through three methods: first saves path1, second loads it and saves path2,
// third loads that and saves over path1. The final byte comparison is thus between the second and
// third saves. They share one store because the files carry no passwords.
TEST_F(ControlFileTest, LoadSaveLoadSaveGivesTheSameSettingsAndBytes) {
  // With a decimal comma, number formatting that followed the locale would write 1,75 for 1.75.
  // The call returns null if the locale is not installed, and otherwise the name of the locale
  // just set, so the result serves as a flag that a reset is due.
  const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a comma locale, if present
  MemoryCredentialStore store;
  Method first(Program(), &store);
  Configure(first, Program());
  const std::string path1 = dir_.File("first.con");
  const std::string path2 = dir_.File("second.con");
  ASSERT_TRUE(SaveControlFile(first.ctx, path1));

  Method second(Program(), &store);
  ASSERT_TRUE(LoadControlFile(second.ctx, path1));
  // Passwords are masked in the listing, which is why they are compared separately below.
  EXPECT_EQ(second.Listing(), first.Listing());
  EXPECT_EQ(second.method.overall.email_password.str(), "s3cret,with=odd<chars>");
  EXPECT_EQ(second.channels[3].ftp_password.str(), "ftp-pass");
  EXPECT_EQ(second.channels[0].conditions.str(), "Line one\r\nLine two\nLine three");
  EXPECT_EQ(second.channels[2].temp_file.str(), Program() + "/programs/oven2.tem");
  ASSERT_TRUE(SaveControlFile(second.ctx, path2));

  Method third(Program(), &store);
  ASSERT_TRUE(LoadControlFile(third.ctx, path2));
  ASSERT_TRUE(SaveControlFile(third.ctx, path1));
  EXPECT_EQ(ReadFileBytes(path1), ReadFileBytes(path2));
  // The setting is global to the process and would otherwise carry over into later tests.
  if (previous != nullptr) std::setlocale(LC_NUMERIC, "C");
}

TEST_F(ControlFileTest, FileFormOfValues) {
  Method m(Program());
  Configure(m, Program());
  ASSERT_TRUE(SaveControlFile(m.ctx, dir_.File("m.con")));
  const std::string bytes = ReadFileBytes(dir_.File("m.con"));
  // The first key must follow the type line directly, with nothing between them.
  ASSERT_TRUE(bytes.starts_with(std::string(kHeader) + "<DISPLAY START>=-250\r\n"));
  // Channel numbers in keys count from 1, so channels[2] appears as CHANNEL 3, and the print and
  // confirmation channel values are shifted the same way. Field numbers are not shifted:
  // header_fields[20] is FIELD 20. Entries that span several lines also pin down that those keys
  // are neighbours in this order.
  const std::vector<std::string> lines = {
      "<MDL NAME>=Min. Det. Level\r\n<MDL KEY>=MDL\r\n<MQL NAME>=Quant. Lim.\r\n",
      "<MDL LIMIT>=0.125000\r\n",
      "<PUMP SPEED CALIBRATION 3>=1499.999999\r\n",
      "<EMAIL PASSWORD>=\r\n",
      "<CHANNEL 1 RATE>=10Hz\r\n",
      "<CHANNEL 3 TEMP FILE>=.\\programs/oven2.tem\r\n",
      "<CHANNEL 1 EVENT FILE>=C:\\methods\\run.evt\r\n",
      "<CHANNEL 6 POSTRUN RESULTS FIXED FILENAME>=.\\results/fixed.res\r\n",
      "<CHANNEL 4 POSTRUN FTP PASSWORD>=\r\n",
      "<CHANNEL 1 EVENT H DESCRIPTION>=Valve H\r\n",
      "<CHANNEL 1 CONDITIONS>=Line one\x02\x01Line two\x01Line three\r\n",
      "<CHANNEL 2 DATALOGGER AUTORANGE TRIGGER HI>=2500\r\n",
      "<PRINT CHANNEL>=3\r\n",
      "<CHANNEL 6 PRINT MULTI CHANNEL>=1\r\n",
      "<CHANNEL 1 PRINT HEADER FONT>=Arial,-13,0,0,0,700,0,0,0,0,0,0,0,0\r\n",
      "<CHANNEL 1 PRINT CHROM FONT>=,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n",
      "<CHANNEL 1 PRINT CONF CHANNEL>=6\r\n",
      "<CHANNEL 2 PRINT FIELD 20 HEADER>=1\r\n",
      "<CHANNEL 2 PRINT FIELDS>=F0,1,63,11\r\n<CHANNEL 2 PRINT CONF FIELDS>=F\r\n",
      "<CHANNEL 6 PRINT FIELD 63 OVERRIDE>=Last column\r\n<BACKGROUND RGB>=192,192,192\r\n",
      "<RETENTION RGB>=1,2,3\r\n<CHROM THICKNESS>=1\r\n<OVERLAY THICKNESS>=2\r\n",
  };
  for (const std::string& line : lines) EXPECT_NE(bytes.find(line), std::string::npos) << line;
  EXPECT_TRUE(bytes.ends_with("<OVERLAY THICKNESS>=2\r\n"));
  // Searches the whole file, so a password that slipped into any other key would be noticed too.
  EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
  EXPECT_EQ(bytes.find("ftp-pass"), std::string::npos);
  // Channel blocks, then the print keys, then the report settings, then colours.
  EXPECT_LT(bytes.find("<CHANNEL 6 REVERSE POLARITY>"), bytes.find("<PRINT CHANNEL>"));
  EXPECT_LT(bytes.find("<CHANNEL 6 PRINT MULTI CHANNEL>"), bytes.find("<CHANNEL 1 PRINT COPIES>"));
  // The passwords are filed under their key and account.
  EXPECT_EQ(m.credentials.Find("EMAIL PASSWORD", "smtp://lab@mail.example:587"),
            "s3cret,with=odd<chars>");
  // Configure sets no FTP user, so nothing stands before the @. The address names no port, so 21,
  // the standard FTP port, is filled in.
  EXPECT_EQ(m.credentials.Find("CHANNEL 4 POSTRUN FTP PASSWORD", "ftp://@ftp3.example:21"),
            "ftp-pass");
  // One mail password and one FTP password; the five channels with an empty password leave no
  // entry.
  EXPECT_EQ(m.credentials.entries().size(), 2u);
}

// Two methods that log in to one site (and one mail server) as different
// users each keep their own password in the one store file; a store written
// when passwords were filed by server alone still gives its password.
TEST_F(ControlFileTest, PasswordsAreFiledPerAccountAndOldServerEntriesStillFound) {
  // The config folder does not exist yet, so the first save has to create it along with the store.
  const std::string store_path = dir_.File("config/credentials");
  FileCredentialStore store(store_path);
  // Writes the passwords in the clear, as the way to get them into a method. Loading such a file
  // and saving it again moves them to the store.
  const auto method_of = [](const std::string& user, const std::string& password, int port) {
    return ControlText({"<EMAIL SERVER>=mail.example", "<EMAIL USERNAME>=" + user,
                        "<EMAIL PASSWORD>=" + password, "<EMAIL PORT>=" + std::to_string(port),
                        "<CHANNEL 1 POSTRUN FTP ADDRESS>=ftp.example:2121",
                        "<CHANNEL 1 POSTRUN FTP USERNAME>=" + user,
                        "<CHANNEL 1 POSTRUN FTP PASSWORD>=" + password});
  };
  struct Account {
    const char* user;
    const char* password;
    int port;
  };
  // The order matters. The three entries are three mail accounts, since the port counts, but just
  // two FTP accounts: anna appears twice with the same FTP address, so the later entry replaces
  // her FTP password with anna-465.
  const Account accounts[] = {
      {"anna", "anna-pw", 587}, {"bob", "bob-pw", 587}, {"anna", "anna-465", 465}};
  for (const Account& a : accounts) {
    const std::string name = dir_.File(std::string(a.user) + std::to_string(a.port));
    WriteFileBytes(name + ".IN", method_of(a.user, a.password, a.port));
    Method m(Program(), &store);
    ASSERT_TRUE(LoadControlFile(m.ctx, name + ".IN"));
    ASSERT_TRUE(SaveControlFile(m.ctx, name + ".CON"));
  }
  for (const Account& a : accounts) {
    const std::string name = dir_.File(std::string(a.user) + std::to_string(a.port));
    ASSERT_EQ(ReadFileBytes(name + ".CON").find(a.password), std::string::npos);
    // Opened anew from disk, to show that the passwords reached the store file and not just the
    // memory of the first store object.
    FileCredentialStore reopened(store_path);
    Method m(Program(), &reopened);
    ASSERT_TRUE(LoadControlFile(m.ctx, name + ".CON"));
    EXPECT_EQ(m.method.overall.email_password.str(), a.password) << a.user << a.port;
    // Anna's FTP account is one account: her last save filed its password.
    EXPECT_EQ(m.channels[0].ftp_password.str(),
              std::string(a.user) == "anna" ? "anna-465" : a.password)
        << a.user;
  }

  // An older store: filed under the server as the method names it.
  WriteFileBytes(store_path,
                 "EMAIL PASSWORD\tmail.example\told-mail\n"
                 "CHANNEL 1 POSTRUN FTP PASSWORD\tftp.example:2121\told-ftp\n");
  // The rewritten store has a server but no user in its second column. The method's own password
  // lines are empty, so a lookup by account finds nothing and the entry under the server name must
  // serve.
  FileCredentialStore old_store(store_path);
  Method m(Program(), &old_store);
  ASSERT_TRUE(LoadControlFile(m.ctx, dir_.File("anna587.CON")));
  EXPECT_EQ(m.method.overall.email_password.str(), "old-mail");
  EXPECT_EQ(m.channels[0].ftp_password.str(), "old-ftp");
}

// A store that cannot be used (no configuration folder, a file that is no
// store) refuses the save: the method is not written without its
// passwords, an older file stays, and the notice says which store and why.
TEST_F(ControlFileTest, AnUnusableStoreRefusesTheSave) {
  // One byte more than a store may have, so the file is rejected by its size.
  WriteFileBytes(dir_.File("too-large"), std::string(FileCredentialStore::kMaxBytes + 1, 'x'));
  struct Case {
    const char* name;
    std::string store;
    const char* why;
  } cases[] = {
      {"no configuration folder", "", "neither XDG_CONFIG_HOME nor HOME is set"},
      {"no store file", dir_.File("too-large"), "no credential store"},
  };
  for (const Case& c : cases) {
    FileCredentialStore store(c.store);
    Method m(Program(), &store);
    m.method.overall.email_server = "mail.example";
    // Gives the save something to file; this password is what makes the store necessary here.
    m.method.overall.email_password = "secret";
    const std::string path = dir_.File("kept.con");
    WriteFileBytes(path, "older method");
    EXPECT_FALSE(SaveControlFile(m.ctx, path)) << c.name;
    // The target must still be intact, so a failing store has to be noticed before the file is
    // replaced.
    EXPECT_EQ(ReadFileBytes(path), "older method") << c.name;
    const std::vector<std::string> messages = m.host.Messages();
    ASSERT_EQ(messages.size(), 1u) << c.name;
    EXPECT_NE(messages[0].find(path + " was not saved"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(c.why), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(store.location()), std::string::npos) << messages[0];
  }
}

// Channel 5 is set to 100 Hz but comes back with 20 Hz, as do the others, because channel 1's rate
// is written into every channel block.
TEST_F(ControlFileTest, EveryChannelIsWrittenWithChannelOnesRate) {
  Method m(Program());
  m.channels[0].rate_hz = 20;
  m.channels[0].rate_index = 4;
  m.channels[4].rate_hz = 100;
  ASSERT_TRUE(SaveControlFile(m.ctx, dir_.File("m.con")));
  Method again(Program());
  ASSERT_TRUE(LoadControlFile(again.ctx, dir_.File("m.con")));
  for (const Channel& c : again.channels) EXPECT_EQ(c.rate_hz, 20);
}

// What a missing key does depends on the setting. Numbers keep their value, ACTIVE falls back to 0
// and the rate to 1 Hz. Texts such as the instrument are emptied, while a few, such as the log
// file name and window title, are kept.
TEST_F(ControlFileTest, MissingKeysKeepNumbersEmptyTextsAndDeactivate) {
  Method m(Program());
  for (Channel& c : m.channels) c.active = 1;
  m.channels[2].run_length = 4321;
  m.channels[2].instrument = "old";
  m.channels[2].log_filename = "KEEP.LOG";
  m.method.overall.mdl_limit_name = "kept";
  m.method.overall.window_title = "kept title";
  m.method.overall.unknown_label = "gone";
  m.method.reports[2].report_fields = {5, 6};
  WriteFileBytes(dir_.File("sparse.con"),
                 ControlText({"<CHANNEL 1 ACTIVE>=1", "<CHANNEL 2 ACTIVE>=1",
                              "<CHANNEL 3 PRINT FIELDS>=F", "<MDL LIMIT NAME>="}));
  ASSERT_TRUE(LoadControlFile(m.ctx, dir_.File("sparse.con")));
  const Channel& c = m.channels[2];
  EXPECT_EQ(c.active, 0);  // no ACTIVE key
  EXPECT_EQ(m.channels[1].active, 1);
  EXPECT_EQ(c.run_length, 4321);
  EXPECT_EQ(c.instrument.str(), "");
  EXPECT_EQ(c.log_filename.str(), "KEEP.LOG");
  EXPECT_EQ(c.rate_hz, 1);  // an unreadable rate counts as 1 Hz
  // Here the key is present with an empty value, and the earlier name still stays.
  EXPECT_EQ(m.method.overall.mdl_limit_name.str(), "kept");
  EXPECT_EQ(m.method.overall.window_title.str(), "kept title");
  EXPECT_EQ(m.method.overall.unknown_label.str(), "");
  EXPECT_EQ(m.method.reports[2].report_fields, (FieldList{5, 6}));  // "F" alone keeps the list
  EXPECT_EQ(m.method.current_control_file, dir_.File("sparse.con"));
}

TEST_F(ControlFileTest, NumbersThatNameThingsAreRangeChecked) {
  struct Case {
    std::string line;
    // A pointer to a member lets one table check different fields of Channel with the same loop.
    int32_t Channel::*field;
    int32_t expected;
  };
  // A value out of range is replaced by the field's fallback, not moved to the nearest limit:
  // group 4 becomes 0, not 3. Baseline and overlay count channels from 0 to 5. The spike channel
  // counts from 1 with 0 for none, so 6 is valid there but not as a baseline. Text after a number
  // is ignored, so " 2500 mm" reads as 2500.
  const std::vector<Case> cases = {
      {"<CHANNEL 1 TRIGGER GROUP>=3", &Channel::group, 3},
      {"<CHANNEL 1 TRIGGER GROUP>=4", &Channel::group, 0},
      {"<CHANNEL 1 BASELINE>=-1", &Channel::baseline_channel, -1},
      {"<CHANNEL 1 BASELINE>=6", &Channel::baseline_channel, -1},
      {"<CHANNEL 1 OVERLAY>=5", &Channel::overlay, 5},
      {"<CHANNEL 1 SPIKE>=6", &Channel::spike_channel, 6},
      {"<CHANNEL 1 SPIKE>=-2", &Channel::spike_channel, 0},
      {"<CHANNEL 1 POSTRUN COPY CHANNEL>=9", &Channel::copy_channel, -1},
      {"<CHANNEL 1 DATALOGGER OUTPUT CHANNEL>=6", &Channel::datalogger_output_channel, 1},
      {"<CHANNEL 1 DATALOGGER AUTORANGE HI RELAY NUMBER>=8", &Channel::autorange_relay, 1},
      {"<CHANNEL 1 DATALOGGER AUTORANGE HI RELAY NUMBER>=7", &Channel::autorange_relay, 7},
      {"<CHANNEL 1 TIME>=99999999999", &Channel::run_length, 10000},  // beyond 32 bits: kept
      {"<CHANNEL 1 TIME>= 2500 mm", &Channel::run_length, 2500},
  };
  for (const Case& k : cases) {
    Method m(Program());
    WriteFileBytes(dir_.File("r.con"), ControlText({k.line}));
    ASSERT_TRUE(LoadControlFile(m.ctx, dir_.File("r.con")));
    EXPECT_EQ(m.channels[0].*k.field, k.expected) << k.line;
  }
  // Counted from 1 in the file and from 0 in memory. A number outside 1 to 6 selects the first
  // channel, while text that is no number leaves the setting alone.
  const std::vector<std::pair<std::string, int32_t>> print = {{"3", 2}, {"1", 0}, {"6", 5},
                                                              {"7", 0}, {"0", 0}, {"x", 4}};
  for (const auto& [value, expected] : print) {
    Method m(Program());
    // Differs from the fallback 0, so that a kept value can be told from a replaced one.
    m.method.overall.print_channel = 4;
    WriteFileBytes(dir_.File("p.con"), ControlText({"<PRINT CHANNEL>=" + value}));
    ASSERT_TRUE(LoadControlFile(m.ctx, dir_.File("p.con")));
    EXPECT_EQ(m.method.overall.print_channel, expected) << value;
  }
}

TEST_F(ControlFileTest, RatesPortsAndColours) {
  struct Case {
    std::string rate;
    int32_t index, hz;
  };
  // The unit and a space before it may be left out. A rate that is not in the table is not rounded
  // to a neighbour: 7Hz gives index 0, which is 1 Hz.
  for (const Case& k : std::vector<Case>{
           {"10Hz", 3, 10}, {"7Hz", 0, 1}, {"fastHz", 0, 1}, {"100", 6, 100}, {"50 Hz", 5, 50}}) {
    Method m(Program());
    WriteFileBytes(dir_.File("r.con"), ControlText({"<CHANNEL 2 RATE>=" + k.rate}));
    ASSERT_TRUE(LoadControlFile(m.ctx, dir_.File("r.con")));
    EXPECT_EQ(m.channels[1].rate_index, k.index) << k.rate;
    EXPECT_EQ(m.channels[1].rate_hz, k.hz) << k.rate;
  }
  Method m(Program());
  WriteFileBytes(dir_.File("c.con"),
                 ControlText({"<CHANNEL 1 PORT>=4711 usb", "<CHANNEL 2 PORT>=COM1",
                              "<GRAPH RGB>=256,-1,17", "<PEAK RGB>=1,2"}));
  ASSERT_TRUE(LoadControlFile(m.ctx, dir_.File("c.con")));
  // The number is taken from the digits at the start, while the name keeps the whole text. COM1
  // does not start with a digit and gives 0.
  EXPECT_EQ(m.channels[0].port_number, 4711);
  EXPECT_EQ(m.channels[0].port_name.str(), "4711 usb");
  EXPECT_EQ(m.channels[1].port_number, 0);
  // 256 is 100 in hexadecimal, whose low byte is 0, and -1 has all bits set, which leaves 255.
  EXPECT_EQ(m.method.overall.graph_color, (Rgb{0, 255, 17}));  // low eight bits
  EXPECT_EQ(m.method.overall.peak_color, (Rgb{255, 0, 0}));    // needs all three
}

TEST_F(ControlFileTest, TheTypeLineDecidesAndTheKeyListEndsAtTheFirstOtherLine) {
  Method m(Program());
  WriteFileBytes(dir_.File("lower.con"), "<type>=CONTROL\r\n<CHANNEL 1 TIME>=1\r\n");
  EXPECT_FALSE(LoadControlFile(m.ctx, dir_.File("lower.con")));
  EXPECT_EQ(m.host.Messages().back(), "File " + dir_.File("lower.con") + " not correct type");
  // Still the default, so the type is checked before any key is applied.
  EXPECT_EQ(m.channels[0].run_length, 10000);
  EXPECT_TRUE(m.method.current_control_file.empty());

  WriteFileBytes(dir_.File("mixed.con"),
                 ControlText({"<channel 1 time>=1234", "<Channel 1 Instrument>=lower keys",
                              "not a tagged line", "<CHANNEL 1 DISPLAY>=1"}));
  ASSERT_TRUE(LoadControlFile(m.ctx, dir_.File("mixed.con")));
  EXPECT_EQ(m.channels[0].run_length, 1234);
  EXPECT_EQ(m.channels[0].instrument.str(), "lower keys");
  EXPECT_EQ(m.channels[0].display, 0);  // after the end of the key list

  m.host.Clear();
  // For callers that treat the file as optional: the result is still false, but the user is not
  // told.
  EXPECT_FALSE(LoadControlFile(m.ctx, dir_.File("none.con"), {.report_missing = false}));
  EXPECT_TRUE(m.host.Messages().empty());
  EXPECT_FALSE(LoadControlFile(m.ctx, dir_.File("none.con")));
  EXPECT_EQ(m.host.Messages(),
            (std::vector<std::string>{"File " + dir_.File("none.con") + " not found"}));
}

// Longer texts are shortened and the load goes on. Limits differ per setting: 24 for the
// instrument, 31 for the command, 9999 for the filename list.
TEST_F(ControlFileTest, TextsAreCutToTheirLimits) {
  Method m(Program());
  WriteFileBytes(dir_.File("long.con"),
                 ControlText({"<CHANNEL 1 INSTRUMENT>=" + std::string(30, 'x'),
                              "<CHANNEL 1 POSTRUN DOS COMMAND>=" + std::string(40, 'c'),
                              "<CHANNEL 1 LAB NAME>=" + std::string(39, 'a') + "éé",
                              "<CHANNEL 1 POSTRUN FILENAMES LIST>=" + std::string(20000, 'f')}));
  ASSERT_TRUE(LoadControlFile(m.ctx, dir_.File("long.con")));
  EXPECT_EQ(m.channels[0].instrument.str(), std::string(24, 'x'));
  EXPECT_EQ(m.channels[0].postrun_command.str(), std::string(31, 'c'));
  // Each é takes two bytes in UTF-8. The input has 43 bytes and 41 are kept, so the cut falls
  // between the two accented letters and not inside one.
  EXPECT_EQ(m.channels[0].lab_name.str(), std::string(39, 'a') + "é");  // not split
  EXPECT_EQ(m.channels[0].postrun_filename_list.size(), 9999u);
}

// The same file is loaded both ways, so the login flag alone decides whether the operator name is
// taken.
TEST_F(ControlFileTest, OperatorStaysWhileAUserIsLoggedIn) {
  WriteFileBytes(dir_.File("o.con"), ControlText({"<CHANNEL 1 OPERATOR>=from file"}));
  for (const bool logged_in : {false, true}) {
    Method m(Program());
    m.ctx.user_logged_in = logged_in;
    m.channels[0].operator_name = "login name";
    ASSERT_TRUE(LoadControlFile(m.ctx, dir_.File("o.con")));
    EXPECT_EQ(m.channels[0].operator_name.str(), logged_in ? "login name" : "from file");
  }
}

TEST_F(ControlFileTest, PasswordsComeFromTheFileOrTheStore) {
  Method m(Program());
  // Both entries are filed under a server without a user. The second names a server other than the
  // one channel 2 uses in the file, so it must not be handed out.
  m.credentials.Store({{"EMAIL PASSWORD", "mail.example", "stored"},
                       {"CHANNEL 2 POSTRUN FTP PASSWORD", "other.example", "wrong server"}});
  // These presets show that a load replaces passwords even when neither the file nor the store
  // supplies one: channel 2 ends up empty, not with its old text.
  m.method.overall.email_password = "current";
  m.channels[1].ftp_password = "current ftp";
  WriteFileBytes(
      dir_.File("p.con"),
      ControlText(
          {"<EMAIL SERVER>=mail.example", "<EMAIL PASSWORD>=", "<CHANNEL 1 POSTRUN FTP ADDRESS>=a",
           "<CHANNEL 1 POSTRUN FTP PASSWORD>=plain", "<CHANNEL 2 POSTRUN FTP ADDRESS>=b.example"}));
  ASSERT_TRUE(LoadControlFile(m.ctx, dir_.File("p.con")));
  EXPECT_EQ(m.method.overall.email_password.str(), "stored");
  EXPECT_EQ(m.channels[0].ftp_password.str(), "plain");  // a password in the clear is still read
  EXPECT_EQ(m.channels[1].ftp_password.str(), "");       // none filed for this server
  for (const auto& [key, value] : m.Listing()) {
    if (key == "EMAIL PASSWORD") {
      // Eight asterisks although the password has six letters, so the listing does not give away
      // its length. An empty password is listed as empty.
      EXPECT_EQ(value, "********");
    }
    if (key == "CHANNEL 2 POSTRUN FTP PASSWORD") {
      EXPECT_EQ(value, "");
    }
  }
  // Looks through the text of every recorded host call, not just the messages, for either
  // password.
  for (const HostCall& call : m.host.calls()) {
    EXPECT_EQ(call.text.find("stored"), std::string::npos);
    EXPECT_EQ(call.text.find("plain"), std::string::npos);
  }
}

TEST_F(ControlFileTest, PerChannelFilesAreLoadedAfterAWholeLoad) {
  std::filesystem::create_directories(Program() + "/programs");
  WriteFileBytes(Program() + "/programs/oven.tem",
                 "\xEF\xBB\xBF<TYPE>=TEMPERATURE\r\nSEGMENT=50.00,2000,10.000000,100.00\r\n");
  WriteFileBytes(dir_.File("data/run.evt"), "");
  std::filesystem::create_directories(dir_.File("data"));
  WriteFileBytes(dir_.File("data/run.evt"), "\xEF\xBB\xBF<TYPE>=EVENT\r\nA ON AT 100\r\n");
  Method m(Program());
  // Channel 3 gets an event and channel 4 a component beforehand, so that emptying a table is a
  // visible change.
  InsertEvent(m.channels[2], EventEntry{});
  m.channels[3].components.emplace_back();
  WriteFileBytes(
      dir_.File("m.con"),
      ControlText({"<DATA FILE PATH>=" + dir_.File("data"),
                   "<CHANNEL 1 TEMP FILE>=.\\programs/oven.tem", "<CHANNEL 1 EVENT FILE>=run.evt",
                   "<CHANNEL 1 COMP FILE>=mix.cpt", "<CHANNEL 2 COMP FILE>=C:\\lab\\abs.cpt",
                   "<CHANNEL 3 EVENT FILE>=missing.evt"}));
  ASSERT_TRUE(LoadControlFile(m.ctx, dir_.File("m.con")));
  EXPECT_EQ(m.channels[0].program.size(), 1u);
  // The file has no TIME key, so the change from the default 10000 comes from loading the
  // temperature program.
  EXPECT_EQ(m.channels[0].run_length, 7000);
  EXPECT_EQ(m.channels[0].events.size(), 1u);
  EXPECT_TRUE(m.channels[2].events.empty());      // unreadable: an empty table
  EXPECT_TRUE(m.channels[3].components.empty());  // unnamed: emptied
  // A bare name is looked up in the data file path set by the same file, while a path with a drive
  // letter is passed on unchanged. Channels that name no component file do not reach the hook.
  EXPECT_EQ(m.component_reads, (std::vector<std::pair<int, std::string>>{
                                   {0, dir_.File("data") + "/mix.cpt"}, {1, "C:\\lab\\abs.cpt"}}));

  Method batch(Program());
  WriteFileBytes(dir_.File("b.con"), ControlText({"<CHANNEL 1 TEMP FILE>=.\\programs/oven.tem"}));
  // With channel files switched off, the names are still taken and resolved, but nothing is read
  // from them.
  ASSERT_TRUE(LoadControlFile(batch.ctx, dir_.File("b.con"), {.load_channel_files = false}));
  EXPECT_TRUE(batch.channels[0].program.empty());
  EXPECT_EQ(batch.channels[0].temp_file.str(), Program() + "/programs/oven.tem");
  EXPECT_TRUE(batch.component_reads.empty());
}

// A recognised model name wins over the port, in upper or lower case: u6 with port 4 is still a
// U6. Otherwise the port decides, with 4 giving S4, 1000 and 2500 giving U1, and 9999 giving U6.
TEST_F(ControlFileTest, BoardModelIsDerivedWhenTheFileHasNone) {
  const std::vector<std::tuple<std::string, int32_t, int32_t>> cases = {
      {"xxx", 4, kBoardS4},   {"xxx", 2500, kBoardU1}, {"xxx", 9999, kBoardU6},
      {"u6", 4, kBoardU6},    {"S1", 9999, kBoardS1},  {"U1", 0, kBoardU1},
      {"s4", 6000, kBoardS4}, {"", 1000, kBoardU1},
  };
  for (const auto& [model, port, expected] : cases)
    EXPECT_EQ(DeriveBoardModel(model, port), expected) << model << " " << port;

  Method m(Program());
  WriteFileBytes(dir_.File("MELDRIX.INI"), "[Ostrand]\r\nModel=S1\r\n");
  SettingsFile settings(dir_.File("MELDRIX.INI"));
  // A DAC of 0 counts as no model, so one has to be derived; port 4 is what leads to S4.
  WriteFileBytes(dir_.File("m.con"), ControlText({"<DAC>=0", "<CHANNEL 1 PORT>=4"}));
  ASSERT_TRUE(LoadControlFile(m.ctx, dir_.File("m.con")));
  EXPECT_EQ(m.method.overall.board_model, kBoardS4);  // no settings file: by port
  // Clears the model derived by the first load, so the next result must come from the settings
  // file, which outranks the port.
  m.method.overall.board_model = 0;
  m.ctx.settings = &settings;
  ASSERT_TRUE(LoadControlFile(m.ctx, dir_.File("m.con")));
  EXPECT_EQ(m.method.overall.board_model, kBoardS1);
  // A model named in the method file outranks the settings file, which still says S1.
  WriteFileBytes(dir_.File("m.con"), ControlText({"<DAC>=6"}));
  ASSERT_TRUE(LoadControlFile(m.ctx, dir_.File("m.con")));
  EXPECT_EQ(m.method.overall.board_model, kBoardArduino);
}

// Sample name, run time, component file name and colours are taken from the file. Activity,
// trigger group, rate, filename list, column titles, data path and autosampler port stay as they
// were, and so does the name of the current control file.
TEST_F(ControlFileTest, IncrementalLoadAdjustsOnlyTheRunSettings) {
  Method m(Program());
  m.method.current_control_file = "base.con";
  m.channels[0].active = 1;
  m.channels[0].instrument = "keep me";
  m.channels[0].sample_name = "old sample";
  m.channels[0].group = 2;
  m.channels[0].rate_hz = 10;
  m.channels[0].postrun_filename_list = "x.chr";
  m.method.overall.data_file_path = "/data";
  m.method.overall.autosampler_port = 3;
  m.method.reports[0].column_titles[3] = "Title";
  // The hooks count calls, because a setting that was rightly left alone must also not trigger its
  // follow-up action.
  int colors_changed = 0;
  int autosampler_calls = 0;
  m.ctx.hooks.colors_changed = [&] { ++colors_changed; };
  m.ctx.hooks.autosampler_port_loaded = [&](int) { ++autosampler_calls; };
  WriteFileBytes(
      dir_.File("inc.con"),
      ControlText({"<CHANNEL 1 SAMPLE>=Run 17", "<CHANNEL 1 INSTRUMENT>=", "<CHANNEL 1 TIME>=2000",
                   "<CHANNEL 1 ACTIVE>=0", "<CHANNEL 1 TRIGGER GROUP>=1", "<CHANNEL 1 RATE>=1Hz",
                   "<CHANNEL 1 POSTRUN FILENAMES LIST>=y.chr",
                   "<CHANNEL 1 PRINT FIELD 03 OVERRIDE>=New", "<CHANNEL 1 COMP FILE>=other.cpt",
                   "<DATA FILE PATH>=/elsewhere", "<AUTOSAMPLER PORT>=7", "<PEAK RGB>=1,2,3"}));
  ASSERT_TRUE(LoadIncrementalControlFile(m.ctx, dir_.File("inc.con")));
  const Channel& c = m.channels[0];
  EXPECT_EQ(c.sample_name.str(), "Run 17");
  EXPECT_EQ(c.instrument.str(), "keep me");  // empty texts are not taken
  EXPECT_EQ(c.run_length, 2000);
  EXPECT_EQ(c.active, 1);
  EXPECT_EQ(c.group, 2);
  EXPECT_EQ(c.rate_hz, 10);
  EXPECT_EQ(c.postrun_filename_list, "x.chr");
  EXPECT_EQ(m.method.reports[0].column_titles[3].str(), "Title");
  EXPECT_EQ(c.component_file.str(), "other.cpt");
  EXPECT_TRUE(m.component_reads.empty());  // no per-channel files
  EXPECT_EQ(m.method.overall.data_file_path.str(), "/data");
  EXPECT_EQ(m.method.overall.autosampler_port, 3);
  EXPECT_EQ(m.method.overall.peak_color, (Rgb{1, 2, 3}));
  EXPECT_EQ(m.method.current_control_file, "base.con");
  EXPECT_EQ(colors_changed, 1);
  EXPECT_EQ(autosampler_calls, 0);

  m.host.Clear();
  // Unlike an ordinary load, a missing file is passed over without a message; a file of the wrong
  // type is still reported.
  EXPECT_FALSE(LoadIncrementalControlFile(m.ctx, dir_.File("missing.con")));
  EXPECT_TRUE(m.host.Messages().empty());
  WriteFileBytes(dir_.File("event.evt"), "\xEF\xBB\xBF<TYPE>=EVENT\r\n");
  EXPECT_FALSE(LoadIncrementalControlFile(m.ctx, dir_.File("event.evt")));
  EXPECT_EQ(m.host.Messages().size(), 1u);
}

TEST_F(ControlFileTest, IncrementalFileNamedInTheSettingsIsAppliedBeforeARun) {
  Method m(Program());
  WriteFileBytes(dir_.File("inc.con"), ControlText({"<CHANNEL 2 SAMPLE>=next"}));
  WriteFileBytes(dir_.File("MELDRIX.INI"),
                 "[Run]\r\nIncrementalControlFilename=" + dir_.File("inc.con") + "\r\n");
  // Without settings there is no file name to look up, so nothing is applied and the result is
  // false.
  EXPECT_FALSE(ApplyIncrementalControlFile(m.ctx));  // no settings file
  SettingsFile settings(dir_.File("MELDRIX.INI"));
  m.ctx.settings = &settings;
  EXPECT_TRUE(ApplyIncrementalControlFile(m.ctx));
  EXPECT_EQ(m.channels[1].sample_name.str(), "next");
}

TEST_F(ControlFileTest, PerChannelLoadTakesOnlyThatChannel) {
  Method source(Program());
  Configure(source, Program());
  ASSERT_TRUE(SaveControlFile(source.ctx, dir_.File("src.con")));

  Method m(Program());
  m.method.current_control_file = "mine.con";
  // OnlyChannel counts from 0, so this picks the block of CHANNEL 4. The settings shared by the
  // channels, such as the display range and colours, are left out along with the other channels.
  ASSERT_TRUE(LoadControlFile(m.ctx, dir_.File("src.con"), {.channels = OnlyChannel(3)}));
  EXPECT_EQ(m.channels[3].run_length, 5003);
  EXPECT_EQ(m.channels[3].active, 1);
  EXPECT_EQ(m.method.reports[3].copies, 2);
  EXPECT_EQ(m.channels[2].run_length, 10000);
  EXPECT_EQ(m.method.reports[2].copies, 1);
  EXPECT_EQ(m.method.overall.display_end, 10000);
  EXPECT_EQ(m.method.overall.retention_color, (Rgb{255, 0, 0}));
  EXPECT_EQ(m.method.current_control_file, "mine.con");
  EXPECT_EQ(m.component_reads.size(), 1u);
  EXPECT_EQ(m.component_reads[0].first, 3);
}

// Runs once with a restart that succeeds and once with one that fails. The hook is called once in
// both cases, and its answer becomes the result of the request.
TEST_F(ControlFileTest, LoadByRequestRestartsAcquisition) {
  Method source(Program());
  source.channels[0].active = source.channels[4].active = 1;
  ASSERT_TRUE(SaveControlFile(source.ctx, dir_.File("m.con")));
  for (const bool starts : {true, false}) {
    Method m(Program());
    int restarts = 0;
    m.ctx.hooks.restart_acquisition = [&] {
      ++restarts;
      return starts;
    };
    // Channel 2 is acquiring before the load but not active in the file, so it must be stopped
    // whichever way the restart ends.
    m.channels[1].acquiring = 1;
    EXPECT_EQ(LoadControlFileByRequest(m.ctx, dir_.File("m.con")), starts);
    EXPECT_EQ(restarts, 1);
    for (int ch = 0; ch < kChannelCount; ++ch)
      EXPECT_EQ(m.channels[ch].acquiring, starts && (ch == 0 || ch == 4) ? 1 : 0) << ch;
    // The screen is redrawn even if acquisition did not start, since the method has changed.
    EXPECT_FALSE(m.host.CallsOf(HostCallKind::Redraw).empty());
  }
}

TEST_F(ControlFileTest, SaveFailuresAndOverwriteQuestion) {
  Method m(Program());
  EXPECT_FALSE(SaveControlFile(m.ctx, dir_.File("no/such/dir/m.con")));
  ASSERT_EQ(m.host.CallsOf(HostCallKind::Notice).size(), 1u);
  EXPECT_NE(m.host.Messages()[0].find(dir_.File("no/such/dir/m.con")), std::string::npos);

  WriteFileBytes(dir_.File("old.con"), "previous");
  // The answer has to be queued before the call, because the host gives it as soon as the question
  // is asked.
  m.host.ScriptAnswer(Answer::No);
  EXPECT_FALSE(SaveControlFileAsked(m.ctx, dir_.File("old.con")));
  EXPECT_EQ(ReadFileBytes(dir_.File("old.con")), "previous");
  EXPECT_EQ(m.host.Messages().back(), dir_.File("old.con") + " already exists - overwrite?");
  m.host.ScriptAnswer(Answer::Yes);
  EXPECT_TRUE(SaveControlFileAsked(m.ctx, dir_.File("old.con")));
  EXPECT_TRUE(ReadFileBytes(dir_.File("old.con")).starts_with(std::string(kHeader)));
}

TEST_F(ControlFileTest, DefaultsBeforeAnyFile) {
  TempDir dir;
  WriteFileBytes(dir.File("MELDRIX.INI"), "[File]\r\nThumbnail=0\r\n");
  SettingsFile settings(dir.File("MELDRIX.INI"));
  // The settings file overrides the built-in default of 1, which applies when no settings are
  // passed.
  EXPECT_EQ(DefaultOverallSettings(&settings).save_thumbnails, 0);
  const OverallSettings o = DefaultOverallSettings(nullptr);
  EXPECT_EQ(o.save_thumbnails, 1);
  EXPECT_EQ(o.unknown_label.str(), "(unknown)");
  EXPECT_EQ(o.limit_names[2].name.str(), "Prc. Qnt. Limit");
  EXPECT_EQ(o.email_sender.str(), "Corvantile");
  EXPECT_EQ(o.pump_calibration_out[10], 5000);
  // The first two channels are printed by default and the other four are not.
  EXPECT_EQ(o.print_multi_channels, (std::array<int32_t, 6>{1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(o.overlay_color, (Rgb{128, 128, 128}));

  ChromatogramOptions options;
  OverallSettings ascii;
  ascii.ascii_files = 1;
  ascii.ascii_save_group_size = 7;
  ascii.save_thumbnails = 0;
  // Copies the file format choices into the options used for chromatograms. Each value differs
  // from its default or is set explicitly, so a skipped one would be noticed; the integer flags
  // arrive as true and false.
  ApplyChromatogramOptions(ascii, options);
  EXPECT_TRUE(options.ascii);
  EXPECT_EQ(options.ascii_save_group_size, 7);
  EXPECT_FALSE(options.save_thumbnails);
}

}  // namespace
}  // namespace corv
