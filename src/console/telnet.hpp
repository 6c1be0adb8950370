// The telnet stream of a board's caller: commands taken out of the input and answered, the
// data bytes given on, and what the client agreed to.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vozodor::console {

inline constexpr unsigned char kIac = 255;
inline constexpr unsigned char kDont = 254;
inline constexpr unsigned char kDo = 253;
inline constexpr unsigned char kWont = 252;
inline constexpr unsigned char kWill = 251;
inline constexpr unsigned char kSubnegotiation = 250;
inline constexpr unsigned char kSubnegotiationEnd = 240;
inline constexpr unsigned char kOptionEcho = 1;
inline constexpr unsigned char kOptionSuppressGoAhead = 3;

class TelnetFilter {
 public:
  // What the door sends first: it will echo and will suppress go-ahead, which puts a client
  // into character mode.
  static std::string_view opening();

  // Takes received bytes, in pieces of any size: appends the data bytes to `data` (IAC IAC is
  // the byte 255) and the answers to the client's requests to `answers`. Every other command,
  // subnegotiations included, is dropped; an IAC inside a subnegotiation that is neither IAC
  // nor SE ends it and is read as a command.
  void take(std::string_view bytes, std::string& data, std::string& answers);

  // The client agreed to suppress go-ahead: it sends each key as it is typed.
  bool character_mode() const { return ours_[kOptionSuppressGoAhead] == State::kYes; }
  // The client has not refused the door's echo, so the door shows what is typed.
  bool door_echoes() const { return ours_[kOptionEcho] != State::kNo; }

 private:
  enum class Step { kData, kCommand, kOption, kSub, kSubCommand };
  // Of an option that the door performs: asked for by the door, agreed, or refused.
  enum class State : unsigned char { kNo, kAsked, kYes };

  void negotiate(unsigned char verb, unsigned char option, std::string& answers);

  Step step_ = Step::kData;
  unsigned char verb_ = 0;
  std::array<State, 256> ours_ = initial();

  static std::array<State, 256> initial();
};

}  // namespace vozodor::console
