#pragma once
// A grammar interpreter driven by rule texts: ordered trial of alternatives with backtracking,
// working directly on the characters of the text (no tokenizer).

#include <bitset>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Exception.h"
#include "platform/Parser.h"
#include "util/StringUtils.h"

namespace vkr {

class TLL1Parser;

/// The one error class of the grammar engine (malformed rule, unknown nonterminal).
class EGrammarError : public Exception {
 public:
  /// Creates the error with its message.
  explicit EGrammarError(const std::string& message) : Exception(message) {}
};

/// The state of a parse; whatever Assign copies is saved and restored by the backtracking.
class TParseState {
 public:
  /// Creates a state for the parser Owner, at position 1.
  explicit TParseState(TLL1Parser* Owner) : FOwner(Owner) {}
  virtual ~TParseState() = default;
  TParseState(const TParseState&) = delete;
  TParseState& operator=(const TParseState&) = delete;

  /// Copies Pos from Source (Owner is not copied); subclasses copy their own fields too.
  virtual void Assign(const TParseState& Source);
  /// The parser that created this state.
  TLL1Parser* Owner() const { return FOwner; }

  /// 1-based position in the text of the next character to read.
  int Pos = 1;

 private:
  TLL1Parser* FOwner;
};

/// A factory of parse states (C++ has no class references): makes a state owned by a parser.
using TParseStateClass = std::function<std::unique_ptr<TParseState>(TLL1Parser* Owner)>;

/// The factory of plain TParseState objects.
TParseStateClass ParseStateClass();

/// The factory of states of type T (T is constructed from its owning parser).
template <class T>
TParseStateClass MakeParseStateClass() {
  return
      [](TLL1Parser* Owner) -> std::unique_ptr<TParseState> { return std::make_unique<T>(Owner); };
}

/// A set of 8-bit characters, indexed by character code.
using TCharSet = std::bitset<256>;

/// The grammar engine: add rules, then Parse texts with any start nonterminal.
class TLL1Parser {
 public:
  /// Default bound on nested rule calls; deeper parses fail like a text that does not match.
  static constexpr int kDefaultMaxDepth = 4000;

  /// Creates an empty grammar whose parse states are made by StateClass.
  explicit TLL1Parser(TParseStateClass StateClass);
  virtual ~TLL1Parser();
  TLL1Parser(const TLL1Parser&) = delete;
  TLL1Parser& operator=(const TLL1Parser&) = delete;

  /// Parses one rule text ("<name>-alt|alt|...") and adds it; EGrammarError when malformed.
  void AddRule(const std::string& RuleText);
  /// Removes empty alternatives and fixes the trial order; runs once, before the first Parse.
  void PrepareGrammar();
  /// Parses Text from the 1-based Pos with StartRule; on success moves Pos past the match.
  bool Parse(const std::string& Text, const std::string& StartRule, int& Pos);
  /// Parses the caller's Text in place, without a copy: Text stays alive and unchanged for
  /// the ParseAgain calls and the captures that follow.
  bool Parse(TTextView Text, const std::string& StartRule, int& Pos);
  /// Parses the text of the last Parse again, from Pos: the caller knows it is unchanged,
  /// which spares comparing a whole form text once per object.
  bool ParseAgain(const std::string& StartRule, int& Pos);

  /// The current parse state.
  TParseState& State() { return *FState; }
  /// The current parse state (read-only).
  const TParseState& State() const { return *FState; }
  /// The text of the current parse, as passed to Parse.
  std::string_view Text() const { return FText; }
  /// True once PrepareGrammar has run.
  bool Prepared() const { return FPrepared; }
  /// The alternatives of a rule in trial order (name ignoring case); nullptr when undefined.
  const std::vector<std::string>* Alternatives(const std::string& Name) const;
  /// The names of all rules, in the grammar's (case-insensitive) order.
  std::vector<std::string> RuleNames() const;

  /// The bound on nested rule calls within one parse (see kDefaultMaxDepth).
  int MaxDepth() const { return FMaxDepth; }
  /// Sets the bound on nested rule calls (at least 1).
  void SetMaxDepth(int Value) { FMaxDepth = Value < 1 ? 1 : Value; }
  /// True when the last Parse failed because it went deeper than MaxDepth.
  bool DepthExceeded() const { return FDepthExceeded; }

 protected:
  /// Yields the character set of a built-in terminal and whether it matches one character only.
  virtual void GetTerminalSet(const std::string& Name, TCharSet& Chars, bool& Single);
  /// Tries the alternatives of the rule Name in trial order; EGrammarError when undefined.
  virtual bool ParseNonterminal(const std::string& Name);
  /// Matches the built-in terminal Name at the current position.
  virtual bool ParseTerminal(const std::string& Name);
  /// Called by Parse before the start rule is parsed.
  virtual void BeforeParse() {}
  /// Called by Parse after the start rule was parsed; may change Result.
  virtual void AfterParse(bool& Result) { (void)Result; }

  /// Rule calls open at the moment (0 while Parse calls the start rule).
  int Depth() const { return FDepth; }
  /// Number of rules defined.
  size_t RuleCount() const { return FRules.size(); }

  /// Makes a new state object with the parser's state class, owned by this parser.
  std::unique_ptr<TParseState> NewState();

 private:
  struct TItem;
  struct TRule;
  using TRules = std::map<std::string, std::unique_ptr<TRule>, TextLess>;

  void Compile(TRule& Rule);
  void CacheItemNames();
  void ComputeStartSets();
  bool MatchAlternative(const std::vector<TItem>& Items);
  bool LiteralMatches(unsigned char Char) const;

  TRules FRules;
  std::unique_ptr<TParseState> FState;
  TParseStateClass FStateClass;
  bool FPrepared = false;
  std::string FOwnText;    // the text when Parse was given one to keep
  std::string_view FText;  // the text parsed: FOwnText or the caller's
  bool FOwnsText = true;
  int FDepth = 0;
  int FMaxDepth = kDefaultMaxDepth;
  bool FDepthExceeded = false;
  // Look-ups by the address of a compiled item's name, so that the calls the engine makes
  // itself skip the search by name. Rebuilt when rules are compiled.
  std::unordered_map<const std::string*, TRule*> FRuleCache;
  // Terminal sets per compiled item name, asked of GetTerminalSet once per parse.
  struct TTerminalEntry {
    bool Known = false;
    bool Single = false;
    TCharSet Chars;
  };
  std::unordered_map<const std::string*, TTerminalEntry> FTerminalCache;
  // See note [start sets]; false after any rule was added or compiled.
  bool FStartSetsReady = false;
  // One snapshot object per nesting depth, reused by every alternative tried at that depth.
  std::vector<std::unique_ptr<TParseState>> FSnapshots;
};

}  // namespace vkr
