// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/box_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "core/error_trap.h"
#include "machine/sjis.h"
#include "messages/diagnostics.h"
#include "platform/port_provider.h"
#include "tests/support/fake_serial.h"
#include "tests/support/recording.h"

namespace core {
namespace {

using platform::kNanosPerMilli;

std::deque<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// Four fake ports as COM1..COM4 and an input box that records what it was shown.
class BoxLinkTest : public ::testing::Test {
 protected:
  BoxLinkTest() {
    for (int n = 1; n <= 4; ++n) ports.SetPort(n, com[static_cast<size_t>(n - 1)]);
  }
  support::FakeSerial& Com(int n) { return com[static_cast<size_t>(n - 1)]; }

  // Answers with `answers` in turn (then with the empty text); `on_ask` runs before each.
  InputBoxFn InputBox(const std::vector<std::string>& answers,
                      const std::function<void()>& on_ask = {}) {
    return [this, answers, on_ask](const std::string& prompt, const std::string& title) {
      prompts.push_back(prompt);
      titles.push_back(title);
      codes_when_asked.push_back(state.ErrorCode);
      if (on_ask) on_ask();
      const size_t i = prompts.size() - 1;
      return i < answers.size() ? answers[i] : std::string();
    };
  }

  State state;
  platform::VirtualClock clock;
  platform::PortProvider ports;
  support::RecordingDiagnostics said;  // what the link said
  BoxLink link{ports, clock, said};
  std::array<support::FakeSerial, 4> com;
  std::vector<std::string> prompts;
  std::vector<std::string> titles;
  std::vector<int16_t> codes_when_asked;
};

TEST_F(BoxLinkTest, GoodHandshakeIdentifiesTheBox) {
  state.PortNumber = 1;
  state.PortReply = 77;
  Com(1).replies = Bytes(kBoxIdentification);
  ConnectBox(state, link, InputBox({}));
  EXPECT_EQ(state.DeviceMissing, 0);
  EXPECT_EQ(state.PortCommand, 1);
  EXPECT_EQ(state.PortReply, 0);
  EXPECT_EQ(state.ErrorCode, 0);
  EXPECT_TRUE(prompts.empty());
  EXPECT_EQ(Com(1).sent, (std::vector<uint8_t>{0, 0, 0, 255}));
  EXPECT_EQ(Com(1).send_waits, std::vector<platform::Nanos>(4, platform::kClearToSendWait));
  EXPECT_EQ(Com(1).opened, std::vector<std::string>{"/dev/ttyS0"});
  EXPECT_TRUE(Com(1).IsOpen());
}

TEST_F(BoxLinkTest, PortNumberOutsideOneToFourIsClamped) {
  struct Case {
    int16_t port_number;
    int16_t opened;
  };
  for (const Case c :
       {Case{0, 1}, Case{-1, 1}, Case{INT16_MIN, 1}, Case{2, 2}, Case{5, 4}, Case{7, 4}}) {
    State fresh;
    fresh.PortNumber = c.port_number;
    support::FakeSerial port;
    platform::PortProvider only;
    for (int n = 1; n <= 4; ++n) only.SetPort(n, n == c.opened ? port : Com(n));
    BoxLink only_link{only, clock, said};
    ConnectBox(fresh, only_link, InputBox({}));
    EXPECT_EQ(fresh.PortNumber, c.opened) << c.port_number;
    EXPECT_EQ(port.opened, std::vector<std::string>{"/dev/ttyS" + std::to_string(c.opened - 1)})
        << c.port_number;
  }
  EXPECT_TRUE(prompts.empty());
}

TEST_F(BoxLinkTest, ClearToSendNeverRaisedAsksForThePort) {
  state.PortNumber = 1;
  Com(1).clear_to_send = false;
  Com(3).replies = Bytes(kBoxIdentification);
  ConnectBox(state, link, InputBox({"3"}));
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(codes_when_asked[0], platform::kDeviceTimeout);
  EXPECT_EQ(prompts[0], PortPrompt(1));
  EXPECT_EQ(titles[0], PortPromptTitle());
  EXPECT_EQ(state.PortNumber, 3);
  EXPECT_EQ(state.DeviceMissing, 0);
  EXPECT_FALSE(Com(1).IsOpen());  // only the port in use stays open
  EXPECT_TRUE(Com(3).IsOpen());
}

TEST_F(BoxLinkTest, MissingPortAsksUntilAPortCanBeUsed) {
  state.PortNumber = 2;
  Com(2).missing = true;
  Com(4).missing = true;
  Com(1).replies = Bytes(kBoxIdentification);
  ConnectBox(state, link, InputBox({"4", "", "1"}));
  ASSERT_EQ(prompts.size(), 3u);
  // The open recorded 68; the send on the channel it did not open then recorded 52.
  EXPECT_EQ(codes_when_asked, (std::vector<int16_t>{52, 52, 52}));
  EXPECT_EQ(prompts[0], PortPrompt(2));
  EXPECT_EQ(prompts[1], PortPrompt(4));
  EXPECT_EQ(prompts[2], PortPrompt(4));  // the empty answer kept the number
  EXPECT_EQ(state.PortNumber, 1);
  EXPECT_EQ(state.DeviceMissing, 0);
  EXPECT_TRUE(Com(2).sent.empty());
}

TEST_F(BoxLinkTest, ProgramEndingInTheInputBoxGivesUpWithoutAHandshake) {
  Com(1).missing = true;
  int asked = 0;
  ConnectBox(state, link,
             [&](const std::string&, const std::string&) -> std::optional<std::string> {
               ++asked;
               return std::nullopt;
             });
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(state.DeviceMissing, -1);
  for (int n = 2; n <= 4; ++n) EXPECT_TRUE(Com(n).sent.empty());
}

TEST_F(BoxLinkTest, AnswerIsTheNumberAtItsStartRoundedHalfToEven) {
  struct Case {
    std::string answer;
    int16_t port_number;
  };
  // The empty text is also what Cancel returns.
  const Case cases[] = {{"3", 3},   {"2.5", 2},  {"3.5", 4}, {"abc", 1},  {"", 4},
                        {" 2", 2},  {"1.5x", 2}, {"9", 4},   {"-3", 1},   {"1e9", 4},
                        {"&H3", 3}, {"4.5", 4},  {"0.5", 1}, {"99999", 4}};
  for (const Case& c : cases) {
    State fresh;
    fresh.PortNumber = 4;
    std::array<support::FakeSerial, 4> fakes;
    platform::PortProvider provider;
    for (int n = 1; n <= 4; ++n) provider.SetPort(n, fakes[static_cast<size_t>(n - 1)]);
    BoxLink fresh_link{provider, clock, said};
    fakes[3].missing = true;
    int asked = 0;
    ConnectBox(fresh, fresh_link, [&](const std::string&, const std::string&) {
      ++asked;
      fakes[3].missing = false;  // from now on every port can be used
      return c.answer;
    });
    EXPECT_EQ(asked, 1) << c.answer;
    EXPECT_EQ(fresh.PortNumber, c.port_number) << '"' << c.answer << '"';
  }
}

TEST_F(BoxLinkTest, PromptAndTitleBytes) {
  const std::string expected = machine::Utf8ToSjis(
      "  「ピルン」が接続してあるシリアルポート番号を入力して下さい。"
      "現在のシリアルポート番号は 2です。\r"
      "  または、「ぴるん」の電源を確認して下さい。");
  EXPECT_EQ(PortPrompt(2), expected);
  EXPECT_NE(PortPrompt(2).find(machine::Utf8ToSjis("番号は 2です。")), std::string::npos);
  EXPECT_EQ(PortPromptTitle(), machine::Utf8ToSjis("「ぴるん」がつながっていません！"));
}

// The whole answer has come (it waits in the input): the handshake compares up to the first
// wrong or missing byte and drops the rest.
TEST_F(BoxLinkTest, HandshakeStopsAtTheFirstWrongOrMissingByteAndDropsTheRest) {
  struct Case {
    std::string reply;
    int compared;
    int dropped;
  };
  for (const Case& c :
       {Case{"XIRUN1", 1, 6}, Case{"PIRUN2", 6, 1}, Case{"PIR", 4, 0}, Case{"", 1, 0}}) {
    State fresh;
    fresh.PortNumber = 1;
    support::FakeSerial port;
    port.input = Bytes(c.reply);
    port.input.push_back(200);
    platform::PortProvider provider;
    for (int n = 1; n <= 4; ++n) provider.SetPort(n, port);
    BoxLink fresh_link{provider, clock, said};
    ConnectBox(fresh, fresh_link, InputBox({}));
    EXPECT_EQ(fresh.DeviceMissing, -1) << c.reply;
    EXPECT_EQ(port.reads, c.compared) << c.reply;
    EXPECT_EQ(port.dropped, c.dropped) << c.reply;
    EXPECT_TRUE(port.input.empty()) << c.reply;
    EXPECT_EQ(fresh.PortReply, 0) << c.reply;
  }
  EXPECT_TRUE(prompts.empty());
}

// Nothing of a wrong identification is left for the readings: the first one gets its own
// answer.
TEST_F(BoxLinkTest, FirstByteMismatchLeavesNothingForTheReadings) {
  state.PortNumber = 1;
  Com(1).input = Bytes("WRONG!");
  ConnectBox(state, link, InputBox({}));
  EXPECT_EQ(state.DeviceMissing, -1);
  EXPECT_EQ(Com(1).dropped, 5);
  Com(1).replies = {33};
  ASSERT_TRUE(ReadChannel(state, link, 1));
  EXPECT_EQ(state.PortReply, 33);
}

TEST_F(BoxLinkTest, OtherErrorLeavesThePortLoopWithoutAsking) {
  state.PortNumber = 1;
  Com(1).fail_io = platform::kDeviceIoError;
  ConnectBox(state, link, InputBox({}));
  EXPECT_TRUE(prompts.empty());
  EXPECT_EQ(state.DeviceMissing, -1);
  EXPECT_NE(state.ErrorCode, 0);
}

TEST_F(BoxLinkTest, ReadChannelSends242AndTakesOneByte) {
  state.PortNumber = 1;
  Com(1).replies = Bytes(kBoxIdentification);
  ConnectBox(state, link, InputBox({}));
  Com(1).sent.clear();
  Com(1).replies = {26};
  state.PortCommand = 0;
  EXPECT_TRUE(ReadChannel(state, link, 1));
  EXPECT_EQ(state.PortCommand, 1);
  EXPECT_EQ(state.PortReply, 26);  // an ordinary reading, not an end of file
  EXPECT_EQ(Com(1).sent, std::vector<uint8_t>{242});
  EXPECT_EQ(Com(1).send_waits.back(), kReadWait);  // no second-long stall after start-up

  Com(1).replies.clear();
  EXPECT_FALSE(ReadChannel(state, link, 1));  // no byte: PortReply keeps its value
  EXPECT_EQ(state.PortReply, 26);
  Com(1).clear_to_send = false;
  Com(1).replies = {50};
  EXPECT_FALSE(ReadChannel(state, link, 1));
  EXPECT_EQ(state.PortReply, 26);
}

// Bytes that came unasked before a command are dropped and the line is watched until it is
// quiet; answers count again once it has been quiet for kQuietAgain.
TEST_F(BoxLinkTest, BytesWaitingBeforeTheCommandAreDropped) {
  state.PortNumber = 1;
  Com(1).replies = Bytes(kBoxIdentification);
  ConnectBox(state, link, InputBox({}));
  ASSERT_EQ(state.DeviceMissing, 0);

  Com(1).input = {7, 8, 9};  // noise, or answers that came too late
  Com(1).replies = {40};
  EXPECT_FALSE(ReadChannel(state, link, 1));
  EXPECT_EQ(state.PortReply, 0);
  EXPECT_EQ(Com(1).dropped, 3);
  clock.Advance(kQuietAgain);
  Com(1).replies = {41};
  ASSERT_TRUE(ReadChannel(state, link, 1));
  EXPECT_EQ(state.PortReply, 41);

  // Nothing waiting: no watch before the command, only the answer and the watch after it.
  const int reads = Com(1).reads;
  Com(1).replies = {42};
  ASSERT_TRUE(ReadChannel(state, link, 1));
  EXPECT_EQ(state.PortReply, 42);
  EXPECT_EQ(Com(1).reads - reads, 2);
}

// A box on COM1 of a link of its own that has just identified itself, on a clock of its own.
struct ConnectedBox {
  ConnectedBox() {
    fresh.PortNumber = 1;
    provider.SetPort(1, port);
    port.replies = Bytes(kBoxIdentification);
    // The box answers at once: no port is asked for.
    ConnectBox(fresh, box_link,
               [](const std::string&, const std::string&) { return std::optional<std::string>(); });
  }
  std::tuple<State&, support::FakeSerial&, platform::VirtualClock&, BoxLink&> Parts() {
    return {fresh, port, time, box_link};
  }
  State fresh;
  support::FakeSerial port;
  platform::PortProvider provider;
  platform::VirtualClock time;
  support::RecordingDiagnostics said;
  BoxLink box_link{provider, time, said};
};

// A byte with another right behind it within the reading is no answer, whichever of the two
// is the box's: the line is taken as after bytes that answered no command, and its answers
// count again once it has been quiet for kQuietAgain. A line that echoes is no such line.
TEST_F(BoxLinkTest, AnswerWithAnotherByteAboutItIsNoReading) {
  const struct {
    const char* what;
    std::deque<uint8_t> replies;
  } cases[] = {
      {"a noise byte, then the answer", {80, 40}},
      {"the answer, then a noise byte", {40, 80}},
      {"three bytes", {40, 41, 42}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConnectedBox box;
    auto [fresh, port, time, box_link] = box.Parts();  // references into `box`
    ASSERT_EQ(fresh.DeviceMissing, 0);
    time.Advance(kQuietTime);
    fresh.PortReply = 7;
    port.replies = c.replies;
    EXPECT_FALSE(ReadChannel(fresh, box_link, 1));
    EXPECT_EQ(fresh.PortReply, 7);
    EXPECT_EQ(fresh.DeviceMissing, 0);  // the box is there
    port.replies = {43};
    time.Advance(kQuietAgain - 1);
    EXPECT_FALSE(ReadChannel(fresh, box_link, 1));
    EXPECT_EQ(fresh.PortReply, 7);
    time.Advance(kQuietAgain);
    port.replies = {44};
    ASSERT_TRUE(ReadChannel(fresh, box_link, 1));
    EXPECT_EQ(fresh.PortReply, 44);
  }
}

// After a command that got no answer, its answer may come later than kLateAnswerLimit and
// fall into a later command's read wait. The first answer after it is no reading; the next
// counts when it came within kLateAnswerLimit of the first one's command, and is otherwise
// such a first answer itself.
TEST_F(BoxLinkTest, FirstAnswerAfterAnUnansweredCommandWaitsForTheNext) {
  const struct {
    platform::Nanos gap;  // from the first answer's command to the next reading
    bool next_counts;
  } cases[] = {
      {200 * kNanosPerMilli, true},
      {kLateAnswerLimit - 1, true},
      {kLateAnswerLimit, false},
      {2000 * kNanosPerMilli, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gap / kNanosPerMilli);
    ConnectedBox box;
    auto [fresh, port, time, box_link] = box.Parts();  // references into `box`
    time.Advance(kQuietTime);
    fresh.PortReply = 7;
    EXPECT_FALSE(ReadChannel(fresh, box_link, 1));  // no answer
    time.Advance(kLateAnswerLimit);
    const platform::Nanos first_sent = time.Now();
    port.replies = {150};
    EXPECT_FALSE(ReadChannel(fresh, box_link, 1));  // an answer, maybe the late one
    EXPECT_EQ(fresh.PortReply, 7);
    time.Set(first_sent + c.gap);
    port.replies = {40};
    EXPECT_EQ(ReadChannel(fresh, box_link, 1).has_value(), c.next_counts);
    EXPECT_EQ(fresh.PortReply, c.next_counts ? 40 : 7);
    if (!c.next_counts) {
      // That answer was such a first one; the one soon after it confirms it.
      time.Advance(200 * kNanosPerMilli);
      port.replies = {41};
      ASSERT_TRUE(ReadChannel(fresh, box_link, 1));
      EXPECT_EQ(fresh.PortReply, 41);
    }
    // Once confirmed, answers count as ever, however far apart.
    time.Advance(5000 * kNanosPerMilli);
    port.replies = {42};
    ASSERT_TRUE(ReadChannel(fresh, box_link, 1));
    EXPECT_EQ(fresh.PortReply, 42);
  }
}

// The box answers a command too late: its answer comes while the next command would be on
// its way, with that command's own answer behind it. No command goes out while the late
// answer may still come; once it has come it is dropped, and once the line has settled the
// next command's own answer is the reading.
TEST_F(BoxLinkTest, LateAnswerIsNeverTakenForTheNextCommands) {
  constexpr uint8_t kLate = 150;
  constexpr uint8_t kGenuine = 40;
  constexpr platform::Nanos kTick = 200 * kNanosPerMilli;
  state.PortNumber = 1;
  Com(1).replies = Bytes(kBoxIdentification);
  ConnectBox(state, link, InputBox({}));
  clock.Advance(kTick);
  EXPECT_FALSE(ReadChannel(state, link, 1));  // no answer within the read wait
  Com(1).replies = {kLate, kGenuine};
  Com(1).sent.clear();
  clock.Advance(kTick);
  EXPECT_FALSE(ReadChannel(state, link, 1));
  EXPECT_TRUE(Com(1).sent.empty());
  Com(1).replies = {kGenuine};
  Com(1).input = {kLate};  // the late answer has come
  clock.Advance(kTick);
  EXPECT_FALSE(ReadChannel(state, link, 1));  // dropped; the line has to settle
  EXPECT_EQ(Com(1).dropped, 1);
  EXPECT_EQ(state.PortReply, 0);
  clock.Advance(kQuietAgain);
  Com(1).replies = {kGenuine};
  ASSERT_TRUE(ReadChannel(state, link, 1));
  EXPECT_EQ(state.PortReply, kGenuine);
  EXPECT_EQ(Com(1).sent, (std::vector<uint8_t>{242, 242}));
}

// Noise before every command: each lot is dropped, the second within kStrayMemory makes the
// line unreliable, and its answers are no readings until no noise has come for kQuietAgain.
// Each change is said once.
TEST_F(BoxLinkTest, LineWhereNoiseKeepsComingGivesNoReadingsUntilQuiet) {
  constexpr uint8_t kNoise = 200;
  constexpr uint8_t kGenuine = 40;
  constexpr platform::Nanos kTick = 200 * kNanosPerMilli;
  state.PortNumber = 1;
  Com(1).replies = Bytes(kBoxIdentification);
  ConnectBox(state, link, InputBox({}));
  said.lines.clear();
  state.PortReply = 7;
  const auto read = [&](bool noise) {
    if (noise) Com(1).input = {kNoise, kNoise};
    Com(1).replies = {kGenuine};
    clock.Advance(kTick);
    return ReadChannel(state, link, 1);
  };
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(read(true)) << i;
  EXPECT_FALSE(read(false));  // quiet for one tick only
  EXPECT_EQ(state.PortReply, 7);
  EXPECT_TRUE(read(false));
  EXPECT_EQ(state.PortReply, kGenuine);
  const std::string line = "the line to the box on COM1";
  EXPECT_EQ(said.lines,
            (std::vector<std::string>{line + " is unreliable: bytes come that answer no command, "
                                             "so readings wait until it is quiet",
                                      line + " is quiet again"}));
}

// A line that sends every command back: an echo that comes with its answer is skipped at
// once; on a line that has shown it echoes, the answer behind an echo is waited for. A
// reading whose value happens to be the command's byte stays an ordinary reading.
TEST_F(BoxLinkTest, EchoOfTheCommandIsNoAnswer) {
  state.PortNumber = 1;
  Com(1).replies = Bytes(kBoxIdentification);
  ConnectBox(state, link, InputBox({}));

  Com(1).replies = {242};  // the value 242, no echo
  ASSERT_TRUE(ReadChannel(state, link, 1));
  EXPECT_EQ(state.PortReply, 242);

  Com(1).replies = {242, 60};  // the echo, then the answer
  ASSERT_TRUE(ReadChannel(state, link, 1));
  EXPECT_EQ(state.PortReply, 60);
  Com(1).replies = {242};  // the echo, and the answer does not come
  ASSERT_TRUE(ReadChannel(state, link, 1));
  EXPECT_EQ(state.PortReply, 242);
}

TEST_F(BoxLinkTest, EchoFoundByTheByteLeftBehindIt) {
  state.PortNumber = 1;
  Com(1).replies = Bytes(kBoxIdentification);
  ConnectBox(state, link, InputBox({}));
  Com(1).replies = {242};  // the echo; its answer came a moment later
  ASSERT_TRUE(ReadChannel(state, link, 1));
  Com(1).input = {61};
  Com(1).replies = {242, 62};
  EXPECT_FALSE(ReadChannel(state, link, 1));  // the line has to settle after the stray 61
  EXPECT_EQ(Com(1).dropped, 1);
  clock.Advance(kQuietAgain);
  Com(1).replies = {242, 63};
  ASSERT_TRUE(ReadChannel(state, link, 1));
  EXPECT_EQ(state.PortReply, 63);
}

// The link of a box that identified itself, on COM2, and what the diagnostics heard.
class LostBoxTest : public BoxLinkTest {
 protected:
  LostBoxTest() {
    state.PortNumber = 2;
    Com(2).replies = Bytes(kBoxIdentification);
    ConnectBox(state, link, InputBox({}));
    EXPECT_EQ(said.lines, std::vector<std::string>{"the box on COM2 answers"});
    said.lines.clear();
  }
  // Readings until one counts, a reopen turn apart; false when none did within `tries`.
  bool ReadWithinTurns(int tries) {
    for (int i = 0; i < tries; ++i) {
      clock.Advance(kReopenSpacing);
      if (ReadChannel(state, link, 1)) return true;
    }
    return false;
  }
  static constexpr const char* kStopped =
      "the box on COM2 stopped answering: nothing answers on COM2: is the box switched on and "
      "plugged into this port?";
};

TEST_F(LostBoxTest, LostPortIsReopenedAtMostEveryHalfSecond) {
  ASSERT_EQ(state.DeviceMissing, 0);
  Com(2).fail_io = platform::kDeviceIoError;  // the adapter is pulled out
  EXPECT_FALSE(ReadChannel(state, link, 1));
  EXPECT_FALSE(Com(2).IsOpen());
  EXPECT_EQ(state.DeviceMissing, -1);
  Com(2).fail_io = 0;
  Com(2).missing = true;
  const size_t opens = Com(2).opened.size();
  const struct {
    platform::Nanos at;
    size_t attempts;
  } steps[] = {{0, 1},
               {200 * kNanosPerMilli, 1},
               {499 * kNanosPerMilli, 1},
               {500 * kNanosPerMilli, 2},
               {700 * kNanosPerMilli, 2}};
  for (const auto& step : steps) {
    clock.Set(step.at);
    EXPECT_FALSE(ReadChannel(state, link, 1));
    EXPECT_EQ(Com(2).opened.size() - opens, step.attempts) << step.at;
  }

  Com(2).missing = false;  // plugged in again: it proves who it is, then the reading counts
  Com(2).replies = Bytes(kBoxIdentification);
  Com(2).replies.push_back(120);
  clock.Set(1000 * kNanosPerMilli);
  Com(2).sent.clear();
  EXPECT_FALSE(ReadChannel(state, link, 1));  // the handshake; the line must be quiet first
  EXPECT_EQ(state.DeviceMissing, 0);
  EXPECT_TRUE(ReadChannel(state, link, 1));
  EXPECT_EQ(state.PortReply, 120);
  EXPECT_EQ(state.DeviceMissing, 0);
  EXPECT_EQ(Com(2).sent, (std::vector<uint8_t>{0, 0, 0, 255, 242}));
  EXPECT_EQ(Com(2).opened.back(), "/dev/ttyS1");
  EXPECT_EQ(said.lines, (std::vector<std::string>{kStopped, "the box on COM2 answers again"}));
}

// Lost by a second of silence; then something else answers at the port, which gives no
// readings however willingly it answers; then the box is back.
TEST_F(LostBoxTest, SilenceLosesTheBoxAndOnlyTheBoxFindsItAgain) {
  state.PortReply = 50;
  EXPECT_FALSE(ReadChannel(state, link, 1));
  clock.Advance(kLostAfter - 1);
  EXPECT_FALSE(ReadChannel(state, link, 1));
  EXPECT_EQ(state.DeviceMissing, 0);  // not yet a second
  EXPECT_TRUE(said.lines.empty());
  clock.Advance(1);
  EXPECT_FALSE(ReadChannel(state, link, 1));
  EXPECT_EQ(state.DeviceMissing, -1);
  EXPECT_FALSE(Com(2).IsOpen());

  for (int i = 0; i < 5; ++i) Com(2).replies.insert(Com(2).replies.end(), 12, 99);
  Com(2).sent.clear();
  EXPECT_FALSE(ReadWithinTurns(5));
  EXPECT_EQ(state.PortReply, 50);
  EXPECT_EQ(state.DeviceMissing, -1);
  // Five handshakes, and not one read command.
  EXPECT_EQ(std::count(Com(2).sent.begin(), Com(2).sent.end(), 255), 5);
  EXPECT_EQ(std::count(Com(2).sent.begin(), Com(2).sent.end(), 242), 0);

  Com(2).replies = Bytes(kBoxIdentification);
  Com(2).replies.push_back(130);
  ASSERT_TRUE(ReadWithinTurns(2));  // the handshake, then the reading
  EXPECT_EQ(state.PortReply, 130);
  EXPECT_EQ(state.DeviceMissing, 0);
  EXPECT_EQ(said.lines, (std::vector<std::string>{kStopped, "the box on COM2 answers again"}));
}

// A box that does not answer the start's handshake is said to be silent, then not announced
// as lost; once it identifies itself it is announced.
TEST_F(BoxLinkTest, BoxThatNeverAnsweredIsAnnouncedWhenItDoes) {
  state.PortNumber = 1;
  ConnectBox(state, link, InputBox({}));
  ASSERT_EQ(state.DeviceMissing, -1);
  EXPECT_EQ(said.lines, std::vector<std::string>{
                            "nothing answers on COM1: is the box switched on and plugged into "
                            "this port?"});
  said.lines.clear();
  EXPECT_FALSE(ReadChannel(state, link, 1));
  clock.Advance(kLostAfter);
  EXPECT_FALSE(ReadChannel(state, link, 1));
  EXPECT_TRUE(said.lines.empty());
  Com(1).replies = Bytes(kBoxIdentification);
  Com(1).replies.push_back(5);
  clock.Advance(kReopenSpacing);
  EXPECT_FALSE(ReadChannel(state, link, 1));  // the handshake
  clock.Advance(kQuietTime);
  ASSERT_TRUE(ReadChannel(state, link, 1));
  EXPECT_EQ(said.lines, std::vector<std::string>{"the box on COM1 answers"});
}

}  // namespace
}  // namespace core
