/*
 * Checks how a list of arguments becomes the settings of a run. Each test hands parse_command_line
 * a vector without the program name and compares the CommandLine it fills: line.switches carries
 * the single-dash settings, line.port the double-dash options and the list of logs. The switch
 * tests go through scan, which expects the parse to succeed and flattens the result, while the
 * later tests call the parser directly because they need the port half or the error. A fresh
 * CommandLine is used for each parse, so no test depends on another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyser/command_line.h"
#include "winlib/winlib.h"

namespace {

// scan fills these members by position, so their order here has to match the initialiser there.
struct Scan {
  RunOptions opts;
  std::int16_t display_kind = kDisplayColour;
  std::vector<std::string> logs;
};

Scan scan(const std::vector<std::string>& args) {
  CommandLine line;
  std::string error;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void. After
  // a failed parse the test therefore goes on with whatever the line holds.
  EXPECT_TRUE(parse_command_line(args, line, error)) << error;
  Scan s{line.switches.opts, line.switches.mono ? kDisplayMono : kDisplayColour, line.port.archive.logs};
  return s;
}

TEST(Switches, FlagsAreCaseBlindAndUnknownSwitchesIgnored) {
  const Scan none = scan({});
  EXPECT_STREQ(none.opts.input_path, "COM-AND.LOG");
  EXPECT_EQ(none.opts.bar_mode, 1);
  EXPECT_EQ(none.opts.accumulate, 0);

  // Neither "-x" nor "-Accumulate" may fail the parse or end up among the logs. Both direction
  // flags are kept when given together; the parser does not choose between them.
  const Scan s = scan({"-a", "-x", "-B", "-d", "-U", "-v", "-Accumulate"});
  EXPECT_EQ(s.opts.accumulate, 1);
  EXPECT_EQ(s.opts.bar_mode, 0);
  EXPECT_EQ(s.opts.downloads_only, 1);
  EXPECT_EQ(s.opts.uploads_only, 1);
  EXPECT_EQ(s.opts.no_restore, 1);
  EXPECT_EQ(s.opts.help_requested, 0);
  EXPECT_STREQ(s.opts.input_path, "COM-AND.LOG");
  EXPECT_TRUE(s.logs.empty());
}

TEST(Switches, ValuesAreTakenVerbatimAndConsumed) {
  // The value after a value switch is never read as a switch itself.
  const Scan s = scan({"-i", "My.Log", "-o", "-A", "-p", "ZModem", "-e", "-v"});
  EXPECT_STREQ(s.opts.input_path, "My.Log");
  // "-A" was used up as the directory and "-v" as the service filter, which is why accumulate and
  // no_restore are expected to stay 0.
  EXPECT_STREQ(s.opts.output_dir, "-A");
  EXPECT_EQ(s.opts.accumulate, 0);
  EXPECT_EQ(s.opts.protocol_filter_set, 1);
  EXPECT_STREQ(s.opts.protocol_filter, "ZModem");
  EXPECT_STREQ(s.opts.service_filter, "-v");
  EXPECT_EQ(s.opts.no_restore, 0);
}

TEST(Switches, MonochromeOnlyForTheExactWords) {
  // The switch letter is case-blind but its value is not: "Mono" and "monochrome" leave colour on.
  // A word that does not match is still consumed, so the "-a" after it is read as a switch.
  const struct {
    std::vector<std::string> args;
    std::int16_t kind;
    std::int16_t accumulate;
  } cases[] = {
      {{"-s", "mono"}, kDisplayMono, 0},
      {{"-S", "MONO"}, kDisplayMono, 0},
      {{"-S", "Mono"}, kDisplayColour, 0},
      {{"-S", "-A"}, kDisplayColour, 0},  // consumed as the value
      {{"-S", "monochrome", "-a"}, kDisplayColour, 1},
  };
  for (const auto& c : cases) {
    const Scan s = scan(c.args);
    EXPECT_EQ(s.display_kind, c.kind) << c.args[1];
    EXPECT_EQ(s.opts.accumulate, c.accumulate) << c.args[1];
  }
}

TEST(Switches, ServiceFilterEndsAtADoubleQuote) {
  // The filter keeps what stands before the first quote, so five characters remain here and none
  // when the quote comes first. Blanks are part of the name.
  EXPECT_STREQ(scan({"-E", "Compu\"Serve"}).opts.service_filter, "Compu");
  EXPECT_STREQ(scan({"-E", "\"All"}).opts.service_filter, "");
  EXPECT_STREQ(scan({"-E", "GEnie Online"}).opts.service_filter, "GEnie Online");
}

TEST(Switches, ValueSwitchAsLastArgumentIsIgnored) {
  // A missing value leaves the defaults alone and the parse still succeeds, unlike a double-dash
  // option without its value, which is a usage error.
  for (const char* sw : {"-E", "-I", "-O", "-P", "-S"}) {
    const Scan s = scan({"-A", sw});
    EXPECT_EQ(s.opts.accumulate, 1) << sw;
    EXPECT_EQ(s.opts.protocol_filter_set, 0) << sw;
    EXPECT_EQ(s.display_kind, kDisplayColour) << sw;
    EXPECT_STREQ(s.opts.input_path, "COM-AND.LOG") << sw;
    EXPECT_STREQ(s.opts.output_dir, "") << sw;
    EXPECT_STREQ(s.opts.service_filter, "") << sw;
  }
}

TEST(Switches, OverlongTextsAreCutToTheirBuffers) {
  const std::string long_value(300, 'x');
  const Scan s = scan({"-I", long_value, "-O", long_value, "-P", long_value, "-E", long_value + "\"tail"});
  // Paths are kept whole.
  EXPECT_EQ(std::string(s.opts.input_path), long_value);
  EXPECT_EQ(std::string(s.opts.output_dir), long_value);
  EXPECT_EQ(std::string(s.opts.protocol_filter), std::string(23, 'x'));
  // Cut to 79 before the quote is looked for, so the quote is gone already.
  EXPECT_EQ(std::string(s.opts.service_filter), std::string(79, 'x'));
  EXPECT_EQ(std::string(scan({"-E", std::string(80, 'y')}).opts.service_filter), std::string(79, 'y'));
  // The quote is the 79th character, the last one the cut keeps, so it is still found and 78
  // characters remain.
  EXPECT_STREQ(scan({"-E", std::string(78, 'y') + "\"z"}).opts.service_filter, std::string(78, 'y').c_str());
}

TEST(Switches, PathsBeyondTheLinuxLimitAreMarkedNotCut) {
  // 4095 is the longest path that fits, since the Linux limit of 4096 counts the terminating null.
  const struct {
    std::size_t length;
    bool too_long;
  } cases[] = {{4095, false}, {4096, true}, {10000, true}};
  for (const auto& c : cases) {
    const std::string path(c.length, 'p');
    const Scan in = scan({"-I", path});
    // Each path has a mark of its own, and a marked path does not fail the parse. The text is
    // compared only for the length that is not marked.
    EXPECT_EQ(in.opts.input_path_too_long, c.too_long) << c.length;
    EXPECT_FALSE(in.opts.output_dir_too_long) << c.length;
    if (!c.too_long) {
      EXPECT_EQ(std::string(in.opts.input_path), path);
    }
    const Scan out = scan({"-o", path});
    EXPECT_EQ(out.opts.output_dir_too_long, c.too_long) << c.length;
  }
}

TEST(Switches, HelpEndsTheScan) {
  // What stands before -H counts, so mono holds; what follows is dropped, log names included.
  const Scan before = scan({"-S", "mono", "-H", "-A", "late.log", "-i", "x.log"});
  EXPECT_EQ(before.opts.help_requested, 1);
  EXPECT_EQ(before.display_kind, kDisplayMono);
  EXPECT_EQ(before.opts.accumulate, 0);
  EXPECT_TRUE(before.logs.empty());
  EXPECT_STREQ(before.opts.input_path, "COM-AND.LOG");

  const Scan after = scan({"-h", "-S", "mono"});
  EXPECT_EQ(after.opts.help_requested, 1);
  EXPECT_EQ(after.display_kind, kDisplayColour);
}

TEST(CommandLine, EveryOtherArgumentIsALog) {
  // A log given alone also becomes input_path, whereas three logs leave it at the default. After
  // "--" everything is a log, even "-a" or "--batch".
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> logs;
    const char* input_path;
    const char* output_dir;
  } cases[] = {
      {{"a.log"}, {"a.log"}, "a.log", ""},
      // A leading slash is a path: no DOS switch begins with one.
      {{"/var/log/COM-AND.LOG", "-v"}, {"/var/log/COM-AND.LOG"}, "/var/log/COM-AND.LOG", ""},
      {{"-"}, {"-"}, "-", ""},
      {{"-a", "1995.log", "-o", "out", "1996.log.gz", "-"}, {"1995.log", "1996.log.gz", "-"}, "COM-AND.LOG", "out"},
      {{"-i", "x.log", "-o", "/tmp/out", "-x"}, {}, "x.log", "/tmp/out"},
      // A value is the value whatever it looks like.
      {{"-o", "--", "-i", "--batch"}, {}, "--batch", "--"},
      {{"-o", "my.log", "--", "-a", "--batch", "-"}, {"-a", "--batch", "-"}, "COM-AND.LOG", "my.log"},
      {{"--", "-h"}, {"-h"}, "-h", ""},
  };
  for (const auto& c : cases) {
    CommandLine line;
    std::string error;
    ASSERT_TRUE(parse_command_line(c.args, line, error)) << c.args[0] << ": " << error;
    EXPECT_EQ(line.port.archive.logs, c.logs) << c.args[0];
    EXPECT_STREQ(line.switches.opts.input_path, c.input_path) << c.args[0];
    EXPECT_STREQ(line.switches.opts.output_dir, c.output_dir) << c.args[0];
    // Only the row that starts with "-a" sets the switch; the "-a" behind "--" is a log name.
    EXPECT_EQ(line.switches.opts.accumulate, c.args[0] == "-a" ? 1 : 0) << c.args[0];
    EXPECT_EQ(line.switches.opts.help_requested, 0) << c.args[0];
    EXPECT_FALSE(line.port.batch) << c.args[0];
  }
}

TEST(CommandLine, StandardInputIsMinusAsLogOrInputPath) {
  // "-" counts at any place among the logs, but as the value of -o it is just a directory name.
  for (const auto& [args, from_stdin] : std::vector<std::pair<std::vector<std::string>, bool>>{
           {{"-i", "-"}, true}, {{"-"}, true}, {{"a.log", "-", "b.log"}, true}, {{"-o", "-"}, false}, {{}, false}}) {
    CommandLine line;
    std::string error;
    ASSERT_TRUE(parse_command_line(args, line, error)) << error;
    EXPECT_EQ(reads_standard_input(line), from_stdin) << (args.empty() ? "" : args[0]);
  }
}

TEST(PortOptions, TakenBesideTheSwitches) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(parse_command_line({"-a", "--batch", "--keys", "F10 Esc x", "--trace-screens", "t.txt", "-I",
                                  "--version", "--keys=Enter"},
                                 line, error));
  EXPECT_TRUE(line.port.batch);
  EXPECT_FALSE(line.port.version);  // it was the value of -I
  // A second --keys adds to the first instead of replacing it: three codes from "F10 Esc x", then
  // 0x0D from Enter.
  EXPECT_EQ(line.port.keys, (std::vector<std::int16_t>{0x144, 0x1B, 'x', 0x0D}));
  EXPECT_EQ(line.port.trace_path, "t.txt");
  EXPECT_EQ(line.switches.opts.accumulate, 1);
  EXPECT_STREQ(line.switches.opts.input_path, "--version");
}

TEST(PortOptions, EqualsFormSetsWhatTheTwoArgumentFormSets) {
  const auto parsed = [](const std::vector<std::string>& args) {
    CommandLine line;
    std::string error;
    EXPECT_TRUE(parse_command_line(args, line, error)) << args[0] << ": " << error;
    return line.port;
  };
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"--keys", "F2 PgDn"}, {"--trace-screens", "t=1.txt"}, {"--from", "1995-11"}, {"--to", "1996-02"},
           {"--csv", "figures"}, {"--json", "-"}, {"--html", "years.html"}}) {
    const PortOptions split = parsed({name, value});
    const PortOptions joined = parsed({name + "=" + value});
    EXPECT_EQ(joined.keys, split.keys) << name;
    EXPECT_EQ(joined.trace_path, split.trace_path) << name;
    EXPECT_EQ(joined.archive.range.first, split.archive.range.first) << name;
    EXPECT_EQ(joined.archive.range.last, split.archive.range.last) << name;
    EXPECT_EQ(joined.archive.csv_dir, split.archive.csv_dir) << name;
    EXPECT_EQ(joined.archive.json_path, split.archive.json_path) << name;
    EXPECT_EQ(joined.archive.html_path, split.archive.html_path) << name;
    // Without this check the comparisons above would also pass if both forms were ignored. The
    // sizes cover the options that store text or keys, limited() covers --from and --to.
    EXPECT_TRUE(split.keys.size() + split.trace_path.size() + split.archive.csv_dir.size() +
                    split.archive.json_path.size() + split.archive.html_path.size() != 0 ||
                split.archive.range.limited())
        << name << " set nothing";
  }
  EXPECT_EQ(parsed({"--trace-screens=t=1.txt"}).trace_path, "t=1.txt");  // only the first '=' divides
}

TEST(PortOptions, UsageErrors) {
  // Besides bad, missing or empty values and unknown options, this covers -i combined with a log,
  // which is refused in either order and also behind "--".
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--keys", "F1 Bogus"}, {"--keys"}, {"-a", "--trace-screens"}, {"--bacth"},
        {"--batch=1"}, {"--help=all"}, {"--from=1995-13"}, {"--csv="}, {"--json="}, {"-i", "x.log", "y.log"},
        {"y.log", "-I", "-"}, {"-i", "x.log", "--", "y.log"}}) {
    CommandLine line;
    std::string error;
    EXPECT_FALSE(parse_command_line(args, line, error)) << args[0];
    // A refusal has to come with a message.
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

}  // namespace
