// The WITS output on a real pseudo-terminal pair: the station's post-run
// step and keep-alive write to the pair's terminal end, the test reads the
// other end. Item codes and values come from the components' own user
// calculations, evaluated as the results window does.

#include "automation/WitsOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/automation/SerialStationFixture.h"

namespace corv {
namespace {

// Drives the station's WITS output and reads what arrives at the other end of the line.
// LoadWithPort sets the port through a control file, AddRow fills channel 1 with components and
// peaks, and then the post-run hook or SendWitsFixedRecord writes. The port opens at the first
// send rather than at the load, stays open when the method's number changes, and closes on a
// failed write or at shutdown. The last test checks the line format alone, without a station.
class WitsOutputTest : public test::SerialStationFixture {
 protected:
  WitsOutputTest() { station->channels()[0].rate_hz = 1; }

  // This overload hides the fixture's two-argument one, so the call has to name the base class;
  // PortNotices below does the same.
  void LoadWithPort(int port) { SerialStationFixture::LoadWithPort("WITS PORT", port); }
  size_t PortNotices() const { return SerialStationFixture::PortNotices(msg::kWitsPortError); }

  // A component with its two calculations and, when `apex` >= 0, its peak.
  void AddRow(const char* calc1, const char* calc2, int apex) {
    Channel& c = station->channels()[0];
    ComponentEntry& e = c.components.emplace_back();
    e.number = static_cast<int32_t>(c.components.size());
    e.name = "C" + std::to_string(e.number);
    e.calc_expr[0] = calc1;
    e.calc_expr[1] = calc2;
    e.expected = 1000.0 * e.number;
    if (apex < 0) return;
    PeakRecord r;
    r.apex = apex;
    r.raw_area = r.area = r.quant_area = 100;
    r.component = &e;
    c.peak_results.Insert(r);
  }
};

TEST_F(WitsOutputTest, PostRunSendsTheRowsWhoseCodesLieInRecordTwelve) {
  LoadWithPort(5);
  struct Row {
    const char* calc1;
    const char* calc2;
    int apex;  // -1: not detected
  };
  struct Case {
    const char* what;
    std::vector<Row> rows;
    bool undetected;  // the report lists undetected components
    const char* sent;
  };
  // The first calculation gives the code, cut to a whole number, and the second the value with two
  // decimals, joined without a separator: 1205.9 and 0.25 make "12050.25". Codes from 1200 to 1299
  // are sent. An empty code, or 1e300, which no int can hold, just drops its row. In the fourth
  // case apex 10 goes before apex 40 although it was added later.
  const Case cases[] = {
      {"three identified components, the third out of range",
       {{"1201", "12.5", 10}, {"1205.9", "0.25", 20}, {"1300", "7", 30}},
       false,
       "&&\r\n120112.50\r\n12050.25\r\n!!\r\n"},
      {"code 5 is out of range, 1200 is the first code",
       {{"5", "1", 10}, {"1200", "3", 20}, {"1299.99", "-2.5", 30}},
       false,
       "&&\r\n12003.00\r\n1299-2.50\r\n!!\r\n"},
      {"no row in range sends nothing at all",
       {{"1199.9", "1", 10}, {"", "1", 20}, {"1e300", "1", 30}, {"-1250", "1", 40}},
       false,
       ""},
      {"rows go in report order, undetected components after the peaks",
       {{"1250", "1", -1}, {"1230", "2", 40}, {"1210", "3", 10}},
       true,
       "&&\r\n12103.00\r\n12302.00\r\n12501.00\r\n!!\r\n"},
      {"undetected components the report leaves out are not sent", {{"1250", "1", -1}}, false, ""},
  };
  for (const Case& c : cases) {
    Channel& ch = station->channels()[0];
    // Peaks are cleared before the components because each peak points to its component.
    ch.peak_results.Clear();
    ch.components.clear();
    station->method().reports[0].undetected_components = c.undetected ? 1 : 0;
    for (const Row& r : c.rows) AddRow(r.calc1, r.calc2, r.apex);
    station->postrun().hooks.send_wits(0);
    EXPECT_EQ(first.Read(), c.sent) << c.what;
  }
  EXPECT_EQ(PortNotices(), 0u);
}

TEST_F(WitsOutputTest, TheKeepAliveIsTheNineteenByteFixedRecord) {
  LoadWithPort(5);
  station->wits().SendWitsFixedRecord();
  const std::string got = first.Read();
  // Unlike a data line, the value has no decimals. The size is 4 + 11 + 4 bytes, line ends
  // included.
  EXPECT_EQ(got, "&&\r\n0111-9999\r\n!!\r\n");
  EXPECT_EQ(got.size(), 19u);
}

TEST_F(WitsOutputTest, WithPortZeroNothingIsOpenedOrSent) {
  LoadWithPort(0);
  // A row that would be sent on a working port, so the silence below comes from port 0 and not
  // from a lack of data.
  AddRow("1201", "1", 10);
  station->wits().SendWitsFixedRecord();
  station->postrun().hooks.send_wits(0);
  EXPECT_FALSE(station->wits().is_open());
  EXPECT_FALSE(station->wits().EnsureWitsPort());
  EXPECT_EQ(first.Read(), "");
  EXPECT_EQ(PortNotices(), 0u);
}

TEST_F(WitsOutputTest, TheOpenPortStaysWhenAControlFileChangesTheNumber) {
  LoadWithPort(5);
  station->wits().SendWitsFixedRecord();
  EXPECT_EQ(first.Read(), kWitsFixedRecord);
  LoadWithPort(6);
  // The method now says COM6, but the open port wins: the bytes still arrive at the first pair.
  station->wits().SendWitsFixedRecord();
  EXPECT_EQ(first.Read(), kWitsFixedRecord);
  EXPECT_EQ(second.Read(), "");
  // Port 0 stops the output; the port itself stays open until exit.
  LoadWithPort(0);
  station->wits().SendWitsFixedRecord();
  EXPECT_EQ(first.Read(), "");
  EXPECT_TRUE(station->wits().is_open());
  station->ShutDown();
  EXPECT_FALSE(station->wits().is_open());
}

TEST_F(WitsOutputTest, APortThatDoesNotOpenIsTriedAgainAtEverySend) {
  LoadWithPort(7);
  station->wits().SendWitsFixedRecord();
  // Gives the post-run step something to send, so that each of the two sends meets the missing
  // device and shows its own notice.
  AddRow("1201", "1", 10);
  station->postrun().hooks.send_wits(0);
  EXPECT_EQ(PortNotices(), 2u);
  EXPECT_FALSE(station->wits().is_open());
}

TEST_F(WitsOutputTest, AFailedWriteClosesThePortForTheNextSendToOpenAgain) {
  LoadWithPort(5);
  // Opened beforehand, so that the failure below is one of writing and not of opening.
  ASSERT_TRUE(station->wits().EnsureWitsPort());
  ::close(first.master);  // the line is gone: writes fail with an I/O error
  // The system may give the closed descriptor's number to the next file opened, so the pair must
  // not keep it.
  first.master = -1;
  station->wits().SendWitsFixedRecord();
  // A failed write shows the same notice as a port that does not open.
  EXPECT_EQ(PortNotices(), 1u);
  EXPECT_FALSE(station->wits().is_open());
  // The next send opens the method's port afresh.
  LoadWithPort(6);
  // With the old port closed, the new number takes effect, unlike in the test where the port was
  // still open.
  station->wits().SendWitsFixedRecord();
  EXPECT_EQ(second.Read(), kWitsFixedRecord);
}

TEST(WitsDataLineTest, CodesHaveAtLeastFourDigitsAndValuesTwoDecimals) {
  // The range of codes is not checked here: 5 is formatted, though the post-run step would leave
  // it out. Longer codes are not cut, and a minus sign does not count as one of the four digits,
  // so -5 gives "-0005". The value 0.005 rounds up to 0.01.
  const std::tuple<int, double, const char*> cases[] = {
      {1201, 12.5, "120112.50\r\n"},    {5, 0.25, "00050.25\r\n"},
      {111, -9999, "0111-9999.00\r\n"}, {12345, 1, "123451.00\r\n"},
      {1200, 0.005, "12000.01\r\n"},    {-5, 1, "-00051.00\r\n"},
  };
  for (const auto& [code, value, line] : cases) EXPECT_EQ(WitsDataLine(code, value), line) << line;
}

}  // namespace
}  // namespace corv
