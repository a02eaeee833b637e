#pragma once
// The form text parser: parses one object of a form file in text form with the form grammar,
// collects its header, its converted properties and the texts of its nested objects, and
// writes the object back under its new class name.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "parsing/FormDirectParser.h"
#include "parsing/FormParserUtils.h"
#include "parsing/LL1Parser.h"

namespace vkr {

class TFormParser;

/// Asks the replacement engine which component a database alias (Value) stands for.
using TGetDatabaseComponentEvent = std::function<void(
    const std::string& PropName, const std::string& Value, std::string& Component)>;

/// One output property of the converted object: its name and the lines of its value text.
struct TFormProperty {
  /// The property name to write.
  std::string Name;
  /// The value text, one entry per line.
  std::vector<std::string> Lines;
};

/// Why a property of a converted object has no output of its own.
enum class TPropertyNote {
  None,          ///< the property has output properties, or the rules gave no reason
  OwnAlias,      ///< a TDatabase's own DatabaseName: the connection is configured directly
  UnknownAlias,  ///< a DatabaseName alias that names no TDatabase the run has seen
  NotPublished,  ///< the new class does not publish the property
  ParamsSplit,   ///< a connection's parameter list, taken apart into single properties
  EmptyValue,    ///< a value the rule carries over only when it is not empty
};

/// What the conversion did with one property of the object itself (recorded only when asked
/// for with RecordFates): the outputs it produced are Properties()[FirstOutput, +OutputCount).
struct TPropertyFate {
  /// Position of the property's value in the parsed text (1-based).
  int Pos = 0;
  /// The property name as written.
  std::string Name;
  /// The value text as written.
  std::string Value;
  /// Index of its first output property.
  int FirstOutput = 0;
  /// Number of output properties it produced.
  int OutputCount = 0;
  /// The reason the rules gave for dropping it (or for splitting it).
  TPropertyNote Note = TPropertyNote::None;
};

/// The parse state of the form parser: position plus the bookkeeping of the collected object.
/// See note [form state rollback] in FormParser.cpp.
class TFormParseState : public TParseState {
 public:
  /// Creates a state for the form parser Owner.
  explicit TFormParseState(TLL1Parser* Owner) : TParseState(Owner) {}

  /// Copies every field and rolls the owner's Properties and NestedObjects back to the counts.
  void Assign(const TParseState& Source) override;
  /// Forgets the collected header and property bookkeeping.
  void ResetObject();

  /// Entries of Properties that belong to the parse so far.
  int PropCount = 0;
  /// Where the capture nonterminal being parsed began (0 when none).
  int StartPos = 0;
  /// The object's type as written in its header.
  std::string ObjType;
  /// Full dotted name of the property whose value is being parsed; empty between properties.
  std::string PropName;
  /// The header keyword as written ("object", "inherited" or "inline").
  std::string Keyword;
  /// The object's name as written in its header.
  std::string ObjName;
  /// How many nested objects are open (0 while the object's own parts are parsed).
  int NestLevel = 0;
  /// Entries of NestedObjects that belong to the parse so far.
  int NestedCount = 0;
  /// Where the level-1 nested object being parsed began, moved back over the blanks before it.
  int NestedStart = 0;

 private:
  TFormParser* FParser = nullptr;
  bool FParserKnown = false;
};

/// Makes a form parser whose parse states are made by StateClass (a "form parser class").
using TFormParserClass = std::function<std::unique_ptr<TFormParser>(TParseStateClass StateClass)>;

/// The factory of TFormParseState objects.
TParseStateClass FormParseStateClass();

/// The factory of form parsers of type T (T is constructed from a TParseStateClass).
template <class T>
TFormParserClass MakeFormParserClass() {
  return [](TParseStateClass StateClass) -> std::unique_ptr<TFormParser> {
    return std::make_unique<T>(std::move(StateClass));
  };
}

/// The factory of base TFormParser objects.
TFormParserClass FormParserClass();

/// Parses one form object ("<object>") and converts and writes it.
class TFormParser : public TLL1Parser {
 public:
  /// Creates the parser with the 41 rules of the form grammar; StateClass makes
  /// TFormParseState objects (or a subclass's).
  explicit TFormParser(TParseStateClass StateClass = FormParseStateClass());
  ~TFormParser() override;

  /// The current parse state as the form parser's state.
  TFormParseState& State() { return static_cast<TFormParseState&>(TLL1Parser::State()); }
  /// The current parse state as the form parser's state (read-only).
  const TFormParseState& State() const {
    return static_cast<const TFormParseState&>(TLL1Parser::State());
  }

  /// Forgets the collected object (header, properties, nested objects).
  void ClearObject();

  /// Decides the output properties of one property of the object itself; may add any number
  /// of them (through AddProperty) and nothing else. May run more than once per property.
  virtual void ConvertProperty(const std::string& PropName, const std::string& Value);
  /// Returns in Text the form text of the collected object at nesting depth Level.
  virtual void WriteObject(int Level, std::string& Text);

  /// The output properties of the collected object, in the order produced.
  const std::vector<TFormProperty>& Properties() const { return FProperties; }
  /// The texts of the objects nested directly in the collected object, in text order.
  const std::vector<std::string>& NestedObjects() const { return FNestedObjects; }

  /// Appends an output property whose value text is split into lines, and counts it in the
  /// state's PropCount (so that backtracking removes it again).
  void AddProperty(const std::string& Name, const std::string& Value);
  /// Appends an entry to Properties without touching PropCount (see TFormParserUtils).
  void AppendProperty(TFormProperty Property) { FProperties.push_back(std::move(Property)); }

  /// The fates of the object's own properties in text order, when RecordFates is on.
  std::vector<TPropertyFate> PropertyFates() const;
  /// Records, for every property of the object itself, what ConvertProperty made of it (off by
  /// default: only a conversion report needs it).
  bool RecordFates = false;

  /// Turns the memo of re-parsed values and nested objects on or off (on by default; it
  /// changes no result, only the time a deeply nested object takes).
  void SetMemoEnabled(bool Value) { FMemoEnabled = Value; }

  /// Parses objects by direct calls instead of the grammar engine, with the same results (see
  /// note [direct parsing] in gen/FormParserGen.cpp). On by default; it is only used while the
  /// grammar is the form grammar as constructed. A subclass that changes how rules or terminals
  /// are parsed (ParseNonterminal, ParseTerminal, GetTerminalSet) turns it off.
  bool DirectParsing = true;

  /// The class name the written object is to carry; empty keeps the header's type.
  std::string NewClassName;
  /// Database alias lookup; may be unset.
  TGetDatabaseComponentEvent OnGetDatabaseComponent;

 protected:
  void GetTerminalSet(const std::string& Name, TCharSet& Chars, bool& Single) override;
  bool ParseNonterminal(const std::string& Name) override;
  void BeforeParse() override;
  void AfterParse(bool& Result) override;
  /// Tells a report why the property being converted produces no output (or is split).
  void NoteProperty(TPropertyNote Note) { FCurrentNote = Note; }

 private:
  friend class TFormParseState;

  struct TObjectMemo {
    bool Matched = false;
    int EndPos = 0;
    int StartPos = 0;
    std::string PropName;
  };

  int EnterNonterminal(int Role);
  void LeaveNonterminal(int Kind, bool Result);
  bool ParseNestedObjectMemo(const std::string& Name);
  int ParseObjectDirect();
  void ConvertCaptured(int From, const std::string& Value);
  bool ParseValueMemo(const std::string& Name, int Role);
  void ClearMemo();

  std::vector<TFormProperty> FProperties;
  std::vector<std::string> FNestedObjects;
  // See note [memoised re-parses] in FormParser.cpp.
  std::unordered_map<int, TObjectMemo> FObjectMemo;
  std::unordered_map<std::int64_t, int> FValueMemo;
  bool FMemoEnabled = true;
  TFormDirectParser FDirect;
  TDirectObject FDirectObject;
  // Rules of the form grammar; a rule added later leaves the direct parser out.
  size_t FFormRuleCount = 0;
  // See note [property fates]; keyed by the value's position.
  std::map<int, TPropertyFate> FFates;
  TPropertyNote FCurrentNote = TPropertyNote::None;
};

}  // namespace vkr
