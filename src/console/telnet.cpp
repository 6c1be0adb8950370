// The telnet commands of the caller's stream: taken out, and the requests answered so that no
// answer is ever asked twice for one request.
#include "console/telnet.hpp"

namespace vozodor::console {

namespace {
constexpr char kOpening[] = {
    static_cast<char>(kIac), static_cast<char>(kWill), static_cast<char>(kOptionEcho),
    static_cast<char>(kIac), static_cast<char>(kWill), static_cast<char>(kOptionSuppressGoAhead)};

void answer(std::string& answers, unsigned char verb, unsigned char option) {
  answers.push_back(static_cast<char>(kIac));
  answers.push_back(static_cast<char>(verb));
  answers.push_back(static_cast<char>(option));
}
}  // namespace

std::string_view TelnetFilter::opening() { return {kOpening, sizeof kOpening}; }

std::array<TelnetFilter::State, 256> TelnetFilter::initial() {
  std::array<State, 256> states{};
  states[kOptionEcho] = State::kAsked;
  states[kOptionSuppressGoAhead] = State::kAsked;
  return states;
}

// The door performs only the options it asked for; it lets the client perform none. A request
// is answered only when it would change the state, so that two ends never answer each other
// for ever.
void TelnetFilter::negotiate(unsigned char verb, unsigned char option, std::string& answers) {
  State& ours = ours_[option];
  switch (verb) {
    case kDo:
      if (ours == State::kAsked) {
        ours = State::kYes;
      } else if (ours == State::kNo) {
        answer(answers, kWont, option);
      }
      break;
    case kDont:
      if (ours == State::kYes) {
        answer(answers, kWont, option);
      }
      ours = State::kNo;
      break;
    case kWill:
      answer(answers, kDont, option);
      break;
    default:  // WONT: the client performs nothing, as the door wants
      break;
  }
}

void TelnetFilter::take(std::string_view bytes, std::string& data, std::string& answers) {
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    switch (step_) {
      case Step::kData:
        if (c == kIac) {
          step_ = Step::kCommand;
        } else {
          data.push_back(ch);
        }
        break;
      case Step::kSubCommand:
        if (c == kSubnegotiationEnd) {
          step_ = Step::kData;
          break;
        }
        if (c == kIac) {
          step_ = Step::kSub;  // a 255 inside the subnegotiation's own data
          break;
        }
        [[fallthrough]];  // any other command ends the subnegotiation
      case Step::kCommand:
        if (c == kIac) {
          data.push_back(ch);
          step_ = Step::kData;
        } else if (c >= kWill) {
          verb_ = c;
          step_ = Step::kOption;
        } else if (c == kSubnegotiation) {
          step_ = Step::kSub;
        } else {
          step_ = Step::kData;  // NOP, go-ahead, interrupt, break and the rest: dropped
        }
        break;
      case Step::kOption:
        negotiate(verb_, c, answers);
        step_ = Step::kData;
        break;
      case Step::kSub:
        if (c == kIac) {
          step_ = Step::kSubCommand;
        }
        break;
    }
  }
}

}  // namespace vozodor::console
