/*
 * Feeds argument lists to the command-line code and checks the fields it leaves. The switch cases
 * go through scan(), which runs read_switches and then finish_switches on a fresh option set, so
 * every expectation there sees the state after both steps. The port option cases call
 * split_port_options directly and also check which arguments it hands on in p.switches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyser/port_options.h"
#include "analyser/switches.h"
#include "winlib/winlib.h"

namespace {

struct Scan {
  RunOptions opts;
  // Starts as colour, so a test that expects colour also passes when the scan leaves the field
  // untouched.
  std::int16_t display_kind = kDisplayColour;
  int help_calls = 0;
};

Scan scan(const std::vector<std::string>& args) {
  Scan s;
  // The callback only counts and returns, so the stop after a help switch has to come from
  // read_switches itself.
  read_switches(args, s.opts, s.display_kind, [&s] { ++s.help_calls; });
  finish_switches(s.opts);
  return s;
}

TEST(Switches, FlagsAreCaseBlindAndUnknownArgumentsIgnored) {
  const Scan none = scan({});
  EXPECT_STREQ(none.opts.input_path, "COM-AND.LOG");
  EXPECT_EQ(none.opts.bar_mode, 1);
  EXPECT_EQ(none.opts.accumulate, 0);

  // The unknown -x, the bare file name, the empty string, the lone dash and --long change none of
  // the checked fields, and the scan goes on past them: -d, -U and -v still work after the empty
  // string and the dash.
  const Scan s = scan({"-a", "-x", "file.log", "-B", "", "-", "-d", "-U", "-v", "--long"});
  EXPECT_EQ(s.opts.accumulate, 1);
  EXPECT_EQ(s.opts.bar_mode, 0);
  EXPECT_EQ(s.opts.downloads_only, 1);
  EXPECT_EQ(s.opts.uploads_only, 1);
  EXPECT_EQ(s.opts.no_restore, 1);
  EXPECT_EQ(s.opts.help_requested, 0);
  EXPECT_STREQ(s.opts.input_path, "COM-AND.LOG");
}

TEST(Switches, ValuesAreTakenVerbatimAndConsumed) {
  // The value after a value switch is never read as a switch itself.
  const Scan s = scan({"-i", "My.Log", "-o", "-A", "-p", "ZModem", "-e", "-v"});
  EXPECT_STREQ(s.opts.input_path, "My.Log");
  EXPECT_STREQ(s.opts.output_dir, "-A");
  // -A was used up as the directory for -o, so it does not also switch accumulation on.
  EXPECT_EQ(s.opts.accumulate, 0);
  EXPECT_EQ(s.opts.protocol_filter_set, 1);
  EXPECT_STREQ(s.opts.protocol_filter, "ZModem");
  EXPECT_STREQ(s.opts.service_filter, "-v");
  EXPECT_EQ(s.opts.no_restore, 0);
}

TEST(Switches, MonochromeOnlyForTheExactWords) {
  // Only all-lower and all-upper case "mono" count. The accumulate column shows where the scan
  // resumes: in the -A row it is the value and has no effect, in the last row -a follows the value
  // and works.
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
  EXPECT_STREQ(scan({"-E", "Compu\"Serve"}).opts.service_filter, "Compu");
  // A quote in first place leaves nothing in front of it, so the filter is empty.
  EXPECT_STREQ(scan({"-E", "\"All"}).opts.service_filter, "");
  EXPECT_STREQ(scan({"-E", "GEnie Online"}).opts.service_filter, "GEnie Online");
}

TEST(Switches, ValueSwitchAsLastArgumentIsIgnored) {
  // The -A in front proves that the scan ran; the value switch then finds no argument after it and
  // must leave each default in place.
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
  // 78 letters and the quote make 79 characters, so here the quote survives the cut and still ends
  // the text.
  EXPECT_STREQ(scan({"-E", std::string(78, 'y') + "\"z"}).opts.service_filter, std::string(78, 'y').c_str());
}

TEST(Switches, PathsBeyondTheLinuxLimitAreMarkedNotCut) {
  // 4095 is the longest path that passes, since the Linux limit of 4096 counts the terminating
  // zero.
  const struct {
    std::size_t length;
    bool too_long;
  } cases[] = {{4095, false}, {4096, true}, {10000, true}};
  for (const auto& c : cases) {
    const std::string path(c.length, 'p');
    const Scan in = scan({"-I", path});
    EXPECT_EQ(in.opts.input_path_too_long, c.too_long) << c.length;
    EXPECT_FALSE(in.opts.output_dir_too_long) << c.length;
    // Beyond the limit just the mark is checked; the text left in the buffer is not part of the
    // expectation.
    if (!c.too_long) {
      EXPECT_EQ(std::string(in.opts.input_path), path);
    }
    const Scan out = scan({"-o", path});
    EXPECT_EQ(out.opts.output_dir_too_long, c.too_long) << c.length;
  }
}

TEST(Switches, HelpRunsAtOnceAndEndsTheScan) {
  // Switches before -H have taken effect when help runs, while -A behind it is never reached.
  const Scan before = scan({"-S", "mono", "-H", "-A"});
  EXPECT_EQ(before.help_calls, 1);
  EXPECT_EQ(before.opts.help_requested, 1);
  EXPECT_EQ(before.display_kind, kDisplayMono);
  EXPECT_EQ(before.opts.accumulate, 0);

  const Scan after = scan({"-h", "-S", "mono"});
  EXPECT_EQ(after.help_calls, 1);
  EXPECT_EQ(after.display_kind, kDisplayColour);
}

TEST(PortOptions, TakenOutBeforeTheSwitchScan) {
  PortOptions p;
  std::string error;
  ASSERT_TRUE(split_port_options({"-a", "--batch", "--keys", "F10 Esc x", "--trace-screens", "t.txt", "-I",
                                  "--version", "x.log"},
                                 p, error));
  EXPECT_TRUE(p.batch);
  EXPECT_FALSE(p.version);  // it was the value of -I
  EXPECT_EQ(p.keys, (std::vector<std::int16_t>{0x144, 0x1B, 'x'}));
  EXPECT_EQ(p.trace_path, "t.txt");
  // -I keeps its value even though it looks like a port option; taking --version out would make
  // x.log the value of -I.
  EXPECT_EQ(p.switches, (std::vector<std::string>{"-a", "-I", "--version", "x.log"}));
}

TEST(PortOptions, BadKeysMissingValuesOrUnknownOptionsAreErrors) {
  // The first row spells out its type so that the braced range has an element type to deduce. The
  // rows are a bad key name, two missing values, a misspelling, a bare double dash and a flag with
  // a value attached.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--keys", "F1 Bogus"}, {"--keys"}, {"-a", "--trace-screens"}, {"--bacth"},
        {"-a", "--"}, {"--batch=1"}}) {
    PortOptions p;
    std::string error;
    EXPECT_FALSE(split_port_options(args, p, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
