#include "core/box_link.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/error_trap.h"
#include "platform/fake_serial.h"
#include "platform/port_provider.h"
#include "platform/sjis.h"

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
  platform::FakeSerial& Com(int n) { return com[static_cast<size_t>(n - 1)]; }

  // Answers with `answers` in turn (then with the empty text); `on_ask` runs before each.
  InputBoxFn InputBox(std::vector<std::string> answers, std::function<void()> on_ask = {}) {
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
  platform::PortProvider ports{clock};
  std::array<platform::FakeSerial, 4> com;
  std::vector<std::string> prompts;
  std::vector<std::string> titles;
  std::vector<int16_t> codes_when_asked;
};

TEST_F(BoxLinkTest, GoodHandshakeIdentifiesTheBox) {
  state.PortNumber = 1;
  state.PortReply = 77;
  Com(1).replies = Bytes(kBoxIdentification);
  ConnectBox(state, ports, InputBox({}));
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
    platform::FakeSerial port;
    platform::PortProvider only{clock};
    for (int n = 1; n <= 4; ++n) only.SetPort(n, n == c.opened ? port : Com(n));
    ConnectBox(fresh, only, InputBox({}));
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
  ConnectBox(state, ports, InputBox({"3"}));
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(codes_when_asked[0], kErrDeviceTimeout);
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
  ConnectBox(state, ports, InputBox({"4", "", "1"}));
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
  ConnectBox(state, ports,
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
    std::array<platform::FakeSerial, 4> fakes;
    platform::PortProvider provider{clock};
    for (int n = 1; n <= 4; ++n) provider.SetPort(n, fakes[static_cast<size_t>(n - 1)]);
    fakes[3].missing = true;
    int asked = 0;
    ConnectBox(fresh, provider, [&](const std::string&, const std::string&) {
      ++asked;
      fakes[3].missing = false;  // from now on every port can be used
      return c.answer;
    });
    EXPECT_EQ(asked, 1) << c.answer;
    EXPECT_EQ(fresh.PortNumber, c.port_number) << '"' << c.answer << '"';
  }
}

TEST_F(BoxLinkTest, PromptAndTitleBytes) {
  const std::string expected = platform::Utf8ToSjis(
      "  「ピルン」が接続してあるシリアルポート番号を入力して下さい。"
      "現在のシリアルポート番号は 2です。\r"
      "  または、「ぴるん」の電源を確認して下さい。");
  EXPECT_EQ(PortPrompt(2), expected);
  EXPECT_NE(PortPrompt(2).find("\x94\xd4\x8d\x86\x82\xcd\x20\x32\x82\xc5\x82\xb7\x81\x42"),
            std::string::npos);  // 番号は, a blank, 2, です。
  EXPECT_EQ(PortPromptTitle(), platform::Utf8ToSjis("「ぴるん」がつながっていません！"));
}

TEST_F(BoxLinkTest, HandshakeStopsAtTheFirstWrongOrMissingByte) {
  struct Case {
    std::string reply;
    int reads;
  };
  for (const Case& c : {Case{"XIRUN1", 1}, Case{"PIRUN2", 6}, Case{"PIR", 4}, Case{"", 1}}) {
    State fresh;
    fresh.PortNumber = 1;
    platform::FakeSerial port;
    port.replies = Bytes(c.reply);
    port.replies.push_back(200);
    platform::PortProvider provider{clock};
    for (int n = 1; n <= 4; ++n) provider.SetPort(n, port);
    ConnectBox(fresh, provider, InputBox({}));
    EXPECT_EQ(fresh.DeviceMissing, -1) << c.reply;
    EXPECT_EQ(port.reads, c.reads) << c.reply;
    EXPECT_EQ(fresh.PortReply, 0) << c.reply;
  }
  EXPECT_TRUE(prompts.empty());
}

// The handshake reads no further than the first wrong byte; what the port holds after it
// is dropped by the next reading (see the simulated box's tests), which a scripted fake
// port, without an input queue of its own, does not imitate.
TEST_F(BoxLinkTest, FirstByteMismatchReadsNoFurther) {
  state.PortNumber = 1;
  Com(1).replies = Bytes("WRONG!");
  ConnectBox(state, ports, InputBox({}));
  EXPECT_EQ(state.DeviceMissing, -1);
  EXPECT_EQ(Com(1).reads, 1);
  EXPECT_EQ(Com(1).replies.size(), 5u);
}

TEST_F(BoxLinkTest, OtherErrorLeavesThePortLoopWithoutAsking) {
  state.PortNumber = 1;
  Com(1).fail_io = platform::kDeviceIoError;
  ConnectBox(state, ports, InputBox({}));
  EXPECT_TRUE(prompts.empty());
  EXPECT_EQ(state.DeviceMissing, -1);
  EXPECT_NE(state.ErrorCode, 0);
}

TEST_F(BoxLinkTest, ReadChannelSends242AndTakesOneByte) {
  state.PortNumber = 1;
  Com(1).replies = Bytes(kBoxIdentification);
  ConnectBox(state, ports, InputBox({}));
  Com(1).sent.clear();
  Com(1).replies = {26, 99};
  state.PortCommand = 0;
  EXPECT_TRUE(ReadChannel(state, ports, 1));
  EXPECT_EQ(state.PortCommand, 1);
  EXPECT_EQ(state.PortReply, 26);  // an ordinary reading, not an end of file
  EXPECT_EQ(Com(1).sent, std::vector<uint8_t>{242});
  EXPECT_EQ(Com(1).send_waits.back(), kReadWait);  // no second-long stall after start-up
  EXPECT_EQ(Com(1).replies.size(), 1u);

  Com(1).replies.clear();
  EXPECT_FALSE(ReadChannel(state, ports, 1));  // no byte: PortReply keeps its value
  EXPECT_EQ(state.PortReply, 26);
  Com(1).clear_to_send = false;
  Com(1).replies = {50};
  EXPECT_FALSE(ReadChannel(state, ports, 1));
  EXPECT_EQ(state.PortReply, 26);
}

TEST_F(BoxLinkTest, LostPortIsReopenedAtMostEveryHalfSecond) {
  state.PortNumber = 2;
  Com(2).replies = Bytes(kBoxIdentification);
  ConnectBox(state, ports, InputBox({}));
  ASSERT_EQ(state.DeviceMissing, 0);

  Com(2).fail_io = platform::kDeviceIoError;  // the adapter is pulled out
  EXPECT_FALSE(ReadChannel(state, ports, 1));
  EXPECT_FALSE(Com(2).IsOpen());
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
    EXPECT_FALSE(ReadChannel(state, ports, 1));
    EXPECT_EQ(Com(2).opened.size() - opens, step.attempts) << step.at;
  }

  Com(2).missing = false;  // plugged in again
  Com(2).replies = {120};
  clock.Set(1000 * kNanosPerMilli);
  Com(2).sent.clear();
  EXPECT_TRUE(ReadChannel(state, ports, 1));
  EXPECT_EQ(state.PortReply, 120);
  EXPECT_EQ(Com(2).sent, std::vector<uint8_t>{242});  // no new handshake
  EXPECT_EQ(Com(2).opened.back(), "/dev/ttyS1");
}

}  // namespace
}  // namespace core
