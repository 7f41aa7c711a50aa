// corvantile-cli: the system without windows, for scripts, batch work and tests.

#include <algorithm>
#include <cerrno>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/CliCommand.h"
#include "core/FileIO.h"

namespace corv::cli {

// Picks a subcommand by the first argument, parses the rest of the command line against that
// command's row in a table, and runs it on standard output and standard error. Control goes from
// main to Main, which finds the row in Commands(), lets ParseArgs turn argv into a CliArgs, checks
// a named settings file and calls the row's function. The parser has no knowledge of single
// commands: which options exist and which take a value comes from the row. A UsageError ends in
// Main as status 2 and a standard exception as status 1; otherwise the function's return value is
// the status.
int RunVersion(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunInfo(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunConvert(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunIntegrate(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunAcquire(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunQueue(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunMethod(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunCurve(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunProcess(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunSerialPorts(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunWits(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunAutosampler(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunCalc(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunResults(const CliArgs& args, std::ostream& out, std::ostream& err);
// RunSmooth and RunCombine are defined in app/cli/DataToolCommands.cpp. The signatures must match
// exactly: a parameter changed on one side only would declare a different overload, and the
// program would fail to link.
int RunSmooth(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunCombine(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunSignature(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunThreeD(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunPipe(const CliArgs& args, std::ostream& out, std::ostream& err);
// One function serves all the db actions. It picks the action from the first positional argument,
// so the table has a single db row whose two option lists cover the options of every action.
int RunDatabase(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunPermissions(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunPasswd(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunEmail(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunFtp(const CliArgs& args, std::ostream& out, std::ostream& err);
#ifdef CORV_HAVE_PICTURES
// Declared under the same macro as the picture and report rows of the table. The two places must
// stay guarded alike, or the table would name functions that are not declared. In a build without
// the macro, "picture" ends as an unknown command with status 2.
int RunPicture(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunReport(const CliArgs& args, std::ostream& out, std::ostream& err);
#endif

namespace {

// The one table behind dispatch, option parsing and the help text. A row holds the name, usage,
// summary, the options that take a value, the flags, and the function. An option that appears only
// in the usage text is still refused as unknown; it has to stand in one of the two lists.
// --settings, --json and --help are handled for every command and need no entry.
const std::vector<CliCommand>& Commands() {
  // Built on the first call and kept until the program ends, so the reference returned stays
  // valid. The list an option stands in decides how it parses: under the value options it takes
  // the next argument, under the flags it leaves that argument alone and refuses "=value".
  static const std::vector<CliCommand> commands = {
      {"version", "version [--json]", "print the program version", {}, {}, RunVersion},
      {"info",
       "info FILE [--samples] [--points] [--json]",
       "header fields, rate, sample and point counts of a chromatogram file",
       {},
       {"samples", "points"},
       RunInfo},
      {"convert",
       "convert IN OUT [--json]",
       "write a chromatogram in the variant OUT's extension names (.CHR or .ASC)",
       {},
       {},
       RunConvert},
      {"integrate",
       "integrate FILE [--events EVT] [--peak-sens P] [--base-sens B] [--area-reject A]\n"
       "            [--components CPT] [--columns LIST] [--json]",
       "re-integrate a chromatogram and print its points and peak records (CSV or JSON); with\n"
       "      components or columns (numbers or headers, default 0,1,2,3,4,5,8,9) also the "
       "results\n"
       "      table; --json gives every results column of every row",
       {"events", "peak-sens", "base-sens", "area-reject", "components", "columns"},
       {},
       RunIntegrate},
      {"acquire",
       "acquire [CONTROLFILE] [--group G] [--dir INSTALLATION] [--json]",
       "start up without windows, run one group until it ends, save and list its chromatograms",
       {"group", "dir"},
       {},
       RunAcquire},
      {"queue",
       "queue FILE.QUE [--dir INSTALLATION] [--reprocess] [--json]",
       "run an autosampler queue unattended to its end, printing each row's files as it "
       "finishes;\n      --reprocess processes the rows' stored chromatograms again",
       {"dir"},
       {"reprocess"},
       RunQueue},
      {"method",
       "method CON [--json] [--save OUT]",
       "print a control file's settings and per-channel files; --save writes it back",
       {"save"},
       {},
       RunMethod},
      {"curve",
       "curve CAL [--json]",
       "load a calibration file and print its levels, the fitted curve points and the statistics",
       {},
       {},
       RunCurve},
      {"process",
       "process FILE... --method CON [--out DIR] [--jobs N] [--pdf] [--json]",
       "re-integrate chromatograms with a method and write each one's results file (.RES)\n"
       "      beside it or in DIR; --jobs sets the worker threads (default: the processors, up to "
       "8);\n      --pdf writes each one's report beside its results file (.PDF)",
       {"method", "out", "jobs"},
       {"pdf"},
       RunProcess},
      {"results",
       "results FILE --method CON [--channel N] [--json]",
       "the results table of a chromatogram loaded into channel N (default 1) with a method:\n"
       "      its report rows and columns, the decimals of the settings file and the totals line",
       {"method", "channel"},
       {},
       RunResults},
      {"wits",
       "wits FILE --method CON [--channel N] [--send] [--json]",
       "the WITS record of a chromatogram's results as post-run processing sends it (codes\n"
       "      1200-1299 from Calc1, values from Calc2); --send sends it on the method's WITS PORT",
       {"method", "channel"},
       {"send"},
       RunWits},
      {"autosampler",
       "autosampler SCRIPT [--port N] [--json]",
       "an autosampler script as it goes on the line (\\n between lines, // comments);\n"
       "      with --port it is sent on COM port N of the settings file",
       {"port"},
       {},
       RunAutosampler},
      {"serial-ports",
       "serial-ports [--sysfs ROOT] [--json]",
       "the COM port mapping of the settings file, the USB serial devices with their COM\n"
       "      numbers, and the Arduino board the overall settings would find",
       {"sysfs"},
       {},
       RunSerialPorts},
      {"calc",
       "calc EXPR [--text] [--file CHR [--components CPT] [--component N] [--peak K]] [--json]",
       "check a user calculation (\"OK\" or the error and its position) and print its value;\n"
       "      with a chromatogram, evaluated for its K-th peak or component N's first peak",
       {"file", "components", "component", "peak"},
       {"text"},
       RunCalc},
      {"smooth",
       "smooth IN OUT --type T --width N [--order M] [--iterations K] [--json]",
       "smooth a chromatogram and write it re-integrated: T 0 moving average, 1 Olympic,\n"
       "      2 Savitzky-Golay of order M (default 2); the window holds 2N + 1 samples; K passes",
       {"type", "width", "order", "iterations"},
       {},
       RunSmooth},
      {"combine",
       "combine DEST SOURCE OUT [--add] [--offset S] [--time-factor F] [--count-factor C] "
       "[--json]",
       "write OUT as DEST with SOURCE subtracted (added with --add), SOURCE shifted right by S\n"
       "      samples, read at i x 1000 / F and scaled by C / 1000 (F and C default 1000)",
       {"offset", "time-factor", "count-factor"},
       {"add"},
       RunCombine},
      {"signature",
       "signature save FILE.CHR [--method CON] [--out NAME.CHRSIG] | "
       "signature match FILE.CHR [--method CON] [--dir DIR] [--json]",
       "save a chromatogram's signature (default: its name with .CHRSIG, here), or match it\n"
       "      against every .CHRSIG file in DIR (default here): ranked names and distances",
       {"method", "out", "dir"},
       {},
       RunSignature},
      {"threed",
       "threed list OUT.3D FILE... [--json] | threed show LIST.3D [--json]",
       "write a 3D display list of chromatogram files, or load one as the 3D display does and\n"
       "      print its entries, time window, axis ranges and normalised mean signals",
       {},
       {},
       RunThreeD},
      {"pipe",
       "pipe (load CON | available N | read N | running N [0|1] | alive)\n"
       "            [--folder DIR | --dir INSTALLATION]",
       "send one request to the remote control FIFOs of a running program and print the\n"
       "      decoded reply (DIR default $XDG_RUNTIME_DIR/corvantile; with --dir the FIFOs of\n"
       "      the program running that installation, wherever they are; N is channel 1..4)",
       {"folder", "dir"},
       {},
       RunPipe},
      {"db",
       "db init [--postgres CONNINFO] | db import FILE.RES... --source S [--postgres CONNINFO] |\n"
       "            db import --pending [--postgres CONNINFO] |\n"
       "            db runs [--postgres CONNINFO] [--json] | db password [--postgres CONNINFO]\n"
       "            (each with [--dir INSTALLATION])",
       "the results database of the settings file ([Database] File, default corvantile.db\n"
       "      here, or the server of [Database] Connection): init makes its tables, import loads\n"
       "      results files as runs with S for their collection folder (--pending: the received\n"
       "      files a receive pass could not load), runs lists the runs, password files the\n"
       "      server's password (typed without echo) for the user",
       {"postgres", "source", "dir"},
       {"pending"},
       RunDatabase},
      {"permissions",
       "permissions hash | permissions check [--dir INSTALLATION] [--json]",
       "hash: read a password from standard input and print the password field of a user\n"
       "      line of Corvantile.Permissions; check: list the users of an installation's\n"
       "      permissions file with their denied dialogs, or say why the program would refuse it",
       {"dir"},
       {},
       RunPermissions},
      {"passwd",
       "passwd [--file F | --dir INSTALLATION] USER [--deny KEYS]",
       "add USER to the permissions file (default Corvantile.Permissions beside the settings\n"
       "      file) or change the password of the user of that name (any case), hashed; the\n"
       "      password is read from standard input (typed twice without echo at a terminal);\n"
       "      KEYS are the dialog keys denied, e.g. Overall;Email (kept when not given)",
       {"file", "dir", "deny"},
       {},
       RunPasswd},
      {"email",
       "email test [CONTROLFILE] [--dir INSTALLATION]",
       "send the test e-mail with the mail account of the installation's control file\n"
       "      (default DEFAULT.CON), as the e-mail settings dialog does",
       {"dir"},
       {},
       RunEmail},
      {"ftp",
       "ftp (receive | resend) [--dir INSTALLATION] [--method CON] [--json]",
       "one FTP receive pass over the site into the receive folder, or one resend of the\n"
       "      send queue, with channel 1's FTP settings of CON (default DEFAULT.CON)",
       {"dir", "method"},
       {},
       RunFtp},
#ifdef CORV_HAVE_PICTURES
      {"picture",
       "picture FILE OUT.jpg [--method CON] [--width W --height H]",
       "draw a chromatogram as the window does, off screen, and save its plot area as a JPEG;\n"
       "      the picture is W x H pixels (default 1000 x 500); without --method the whole run "
       "is shown",
       {"method", "width", "height"},
       {},
       RunPicture},
      {"report",
       "report FILE.CHR --method CON --pdf OUT.pdf [--channel N]",
       "print a chromatogram's report as the method lays it out (header, chromatogram,\n"
       "      results) into a PDF file, without a display; N is the channel (default 1)",
       {"method", "pdf", "channel"},
       {},
       RunReport},
#endif
  };
  return commands;
}

// The rows are printed in table order, so the order of the table is the order of the help.
void PrintHelp(std::ostream& out) {
  out << "Usage: corvantile-cli COMMAND [ARGUMENTS] [--settings FILE] [--json]\n\n"
         "Corvantile chromatography data system, command-line tool.\n\n"
         "Commands:\n";
  // The summary starts after six spaces, which is why continuation lines inside the summaries
  // carry six spaces of their own after a line break.
  for (const CliCommand& c : Commands()) out << "  " << c.usage << "\n      " << c.summary << "\n";
  out << "\nEvery command takes --settings FILE (the settings file to use instead of\n"
         "MELDRIX.INI beside the program) and --json (one JSON document on output).\n";
}

// Walks argv once, left to right, and throws UsageError at the first option it cannot accept.
// Options and positional arguments may be mixed: "smooth --width 3 IN OUT --type 1" gives the
// positionals IN and OUT and the options width = 3 and type = 1. The number of positionals is left
// to the command's function to check.
CliArgs ParseArgs(const CliCommand& command, int argc, char** argv) {
  CliArgs args;
  // Starts at 2 because argv[0] is the program and argv[1] the command name that Main has already
  // matched.
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // Only a double dash with something after it starts an option. A lone "--" and single-dash
    // words such as "-5" or "-h" become positional arguments.
    if (a.size() > 2 && a.rfind("--", 0) == 0) {
      std::string name = a.substr(2);
      std::string value;
      bool has_value = false;
      // Splits at the first equals sign only, so a value may hold more of them:
      // "--postgres=host=db" gives the name postgres and the value host=db. The value is cut out
      // before the name is shortened, since both come from the same string.
      if (auto eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
        has_value = true;
      }
      // --settings takes a value for every command, so it is true here before the command's own
      // list is searched.
      bool takes_value = name == "settings";
      for (const std::string& v : command.value_options) takes_value = takes_value || v == name;
      // has_value is tested rather than an empty value, so "--out=" counts as given with an empty
      // value and does not swallow the next argument.
      if (takes_value && !has_value) {
        if (i + 1 >= argc) throw UsageError{"option --" + name + " needs a value"};
        // The next argument is taken whatever it looks like. That lets "--offset -5" pass a
        // negative number, and it also means "--offset --json" makes "--json" the value. Advancing
        // i keeps the loop from reading the value again as an argument of its own.
        value = argv[++i];
        has_value = true;
      }
      if (name == "settings") {
        // Kept in its own field and not among the options; when --settings is repeated, the last
        // one wins.
        args.settings_file = value;
      } else if (name == "json" && !has_value) {
        // Reached only for a bare --json. "--json=1" fails this branch, is let past the
        // unknown-option test by name, and ends in the "takes no value" error.
        args.json = true;
      } else if (takes_value) {
        // Each occurrence is appended in command-line order, so a repeated option leaves several
        // entries.
        args.options.emplace_back(name, value);
      } else if (std::find(command.flag_options.begin(), command.flag_options.end(), name) ==
                     command.flag_options.end() &&
                 name != "help" && name != "json") {
        // --help is exempt from this refusal so that it reaches the flags, where Main looks for
        // it.
        throw UsageError{"unknown option --" + name};
      } else if (has_value) {
        throw UsageError{"option --" + name + " takes no value"};
      } else {
        args.flags.push_back(name);
      }
    } else {
      args.positional.push_back(a);
    }
  }
  return args;
}

// A named settings file that cannot be read is refused with the reason, as
// every other input is: "not found" only for a file that is not there.
void CheckSettingsFile(const std::string& path) {
  // Opened here just to learn whether it can be read; the command opens the settings again by
  // itself. Both failures are UsageErrors, so a bad --settings ends with status 2 before the
  // command has done anything.
  InputFile file;
  if (file.Open(path, false)) return;
  if (file.error() == ENOENT) throw UsageError{"settings file " + path + " not found"};
  // Covers a file that exists but cannot be opened, for example for lack of permission, with the
  // system's reason in the text.
  throw UsageError{"settings file " + path + ": " + FileErrorText(file.error())};
}

}  // namespace

// Returns the exit status for the process. Help for the whole tool is recognised only as the first
// argument; a later --help belongs to the command named before it.
int Main(int argc, char** argv) {
  // argc must be tested first: with no arguments argv[1] is a null pointer, and building a
  // std::string from it is undefined.
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h" ||
      std::string(argv[1]) == "help") {
    PrintHelp(std::cout);
    // A call without arguments prints the same help as --help but ends with 2, so a script that
    // lost its arguments does not take it for success.
    return argc < 2 ? 2 : 0;
  }
  const std::string name = argv[1];
  // Names match exactly, including case. Once a row matches, the try block and both handlers
  // return, so the loop never goes on to another row after running a command.
  for (const CliCommand& command : Commands()) {
    if (name != command.name) continue;
    try {
      CliArgs args = ParseArgs(command, argc, argv);
      // Tested after the whole line has parsed, so an unknown option beside --help is still an
      // error. It comes before the settings check and the positional count, so "smooth --help"
      // works without files.
      if (args.HasFlag("help")) {
        std::cout << "Usage: corvantile-cli " << command.usage << "\n";
        return 0;
      }
      // A settings file that is named must be there: its defaults would
      // otherwise stand in for the installation's settings without a word.
      if (!args.settings_file.empty()) CheckSettingsFile(args.settings_file);
      // Called inside the try block, so a UsageError thrown deep in a command prints that
      // command's usage. LoginRefused is a std::runtime_error and therefore ends in the second
      // handler with status 1.
      return command.run(args, std::cout, std::cerr);
    } catch (const UsageError& e) {
      std::cerr << "corvantile-cli " << name << ": " << e.message << "\n"
                << "Usage: corvantile-cli " << command.usage << "\n";
      return 2;
    } catch (const std::exception& e) {
      std::cerr << "corvantile-cli " << name << ": " << e.what() << "\n";
      return 1;
    }
  }
  // Reached only when no row matched the name.
  std::cerr << "corvantile-cli: unknown command '" << name << "' (see --help)\n";
  return 2;
}

}  // namespace corv::cli

int main(int argc, char** argv) {
  return corv::cli::Main(argc, argv);
}
