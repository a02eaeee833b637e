#include "parsing/FormParser.h"

#include <stdexcept>

#include "parsing/FormGrammar.h"
#include "platform/ClassRegistry.h"

namespace vkr {

// Note [form state rollback]
// The engine restores a snapshot with Assign after every failed alternative. The collected
// properties and nested objects live in the parser, not in the state, so the state carries
// their counts and Assign cuts the lists back to them. Whatever a failed alternative
// collected (a converted property, a nested object's text) is therefore removed again, and
// only the output of the final parse path remains. Anything that appends to the lists must
// raise the matching count, or the next rollback removes it.

// Note [memoised re-parses]
// The ordered trial re-parses the last element of a list when the longer alternative fails at
// the list's end: the last nested object of every object, the last item of every collection.
// Nested, that costs 2 (or more) to the power of the depth. Two kinds of results are kept per
// parse, keyed by position, because re-parsing them cannot change anything but the position:
// - "<value>": no capture is inside a value, so its parse moves Pos and nothing else; the same
//   holds for the string rules inside it, which the ordered trial parses up to ten times per
//   string ("<string>" inside each variant of "<string2>", whole "<string_list>"s once per
//   variant of "<strings>"), so they are kept too, keyed by rule and position;
// - "<object>" inside a nested object (NestLevel >= 1): captures there only touch StartPos and
//   PropName (no header field, no ConvertProperty, no NestedObjects entry below level 1), and
//   those are kept with the result.
// The top level is never memoised, so ConvertProperty runs exactly as often as without the
// memo, and positions, header, properties and nested texts are unchanged.

// Note [property fates]
// A report of the conversion wants, per property, the outputs ConvertProperty produced and the
// reason it dropped one. ConvertProperty may run several times for one property, and a run may
// belong to a path that fails, so the fates are kept per position of the value: a nonterminal
// matches the same way each time it is tried at the same position, so every call for one
// property records the same fate. A path given up takes its fates with it: restoring a state
// drops the fates of values at or after its position (and a failed object clears them all).

namespace {

enum class TCapture { None, ObjName, ObjType, FullPropName, PropValue, Keyword };
constexpr int kNestedKind = 100;

// What the form parser does around a nonterminal. Called for every rule the parse enters, so
// the name is checked by length before its characters.
enum class TRole {
  Other,
  ObjName,
  ObjType,
  FullPropName,
  PropValue,
  Keyword,
  NestedObj,
  Value,
  Object,
  String,
  String2,
  StringList
};

TRole RoleOf(const std::string& Name) {
  switch (Name.size()) {
    case 7:
      return Name == "<value>" ? TRole::Value : TRole::Other;
    case 8:
      if (Name == "<string>") return TRole::String;
      return Name == "<object>" ? TRole::Object : TRole::Other;
    case 9:
      if (Name == "<string2>") return TRole::String2;
      return Name == "<keyword>" ? TRole::Keyword : TRole::Other;
    case 10:
      if (Name == "<obj_name>") return TRole::ObjName;
      return Name == "<obj_type>" ? TRole::ObjType : TRole::Other;
    case 12:
      if (Name == "<prop_value>") return TRole::PropValue;
      return Name == "<nested_obj>" ? TRole::NestedObj : TRole::Other;
    case 13:
      return Name == "<string_list>" ? TRole::StringList : TRole::Other;
    case 16:
      return Name == "<full_prop_name>" ? TRole::FullPropName : TRole::Other;
    default:
      return TRole::Other;
  }
}

TCapture CaptureOf(TRole Role) {
  switch (Role) {
    case TRole::ObjName:
      return TCapture::ObjName;
    case TRole::ObjType:
      return TCapture::ObjType;
    case TRole::FullPropName:
      return TCapture::FullPropName;
    case TRole::PropValue:
      return TCapture::PropValue;
    case TRole::Keyword:
      return TCapture::Keyword;
    default:
      return TCapture::None;
  }
}

inline bool IsDelim(char C) {
  return C == '\t' || C == '\n' || C == '\r' || C == ' ';
}

// The text without its first and last character (an alias without its apostrophes).
std::string StripEnds(const std::string& Value) {
  return Value.size() <= 2 ? std::string() : Value.substr(1, Value.size() - 2);
}

// Snapshots are taken for every rule the parse enters and mostly copy texts that have not
// changed since the last copy: comparing first is cheaper than assigning.
inline void CopyText(std::string& To, const std::string& From) {
  if (To.size() != From.size() || To.compare(From) != 0) To = From;
}

}  // namespace

// --- TFormParseState ---------------------------------------------------------------------

void TFormParseState::Assign(const TParseState& Source) {
  // States of one parser are all made by its state class; others are checked.
  const auto* S = Source.Owner() == Owner() && Owner() != nullptr
                      ? static_cast<const TFormParseState*>(&Source)
                      : dynamic_cast<const TFormParseState*>(&Source);
  if (!S) throw Exception("Cannot assign a parse state to a form parse state.");
  if (this == S) return;
  TParseState::Assign(Source);
  PropCount = S->PropCount;
  StartPos = S->StartPos;
  CopyText(ObjType, S->ObjType);
  CopyText(PropName, S->PropName);
  CopyText(Keyword, S->Keyword);
  CopyText(ObjName, S->ObjName);
  NestLevel = S->NestLevel;
  NestedCount = S->NestedCount;
  NestedStart = S->NestedStart;
  // See note [form state rollback].
  // The owner is still being built when its first state is made, so it is cast on first use.
  if (!FParserKnown) {
    FParser = dynamic_cast<TFormParser*>(Owner());
    FParserKnown = FParser != nullptr;
  }
  if (TFormParser* Parser = FParser) {
    auto& Props = Parser->FProperties;
    while (static_cast<int>(Props.size()) > PropCount && !Props.empty()) Props.pop_back();
    auto& Nested = Parser->FNestedObjects;
    while (static_cast<int>(Nested.size()) > NestedCount && !Nested.empty()) Nested.pop_back();
    // Fates of values at or after the restored position belong to the path given up.
    auto& Fates = Parser->FFates;
    if (!Fates.empty()) Fates.erase(Fates.lower_bound(Pos), Fates.end());
  }
}

void TFormParseState::ResetObject() {
  Keyword.clear();
  ObjName.clear();
  ObjType.clear();
  PropName.clear();
  StartPos = 0;
  PropCount = 0;
}

TParseStateClass FormParseStateClass() {
  return MakeParseStateClass<TFormParseState>();
}

TFormParserClass FormParserClass() {
  return MakeFormParserClass<TFormParser>();
}

// --- TFormParser -------------------------------------------------------------------------

TFormParser::TFormParser(TParseStateClass StateClass)
    : TLL1Parser(StateClass ? std::move(StateClass) : FormParseStateClass()) {
  if (!dynamic_cast<TFormParseState*>(&TLL1Parser::State()))
    throw EGrammarError("The form parser needs a form parse state class.");
  for (const char* Rule : kFormGrammar) AddRule(Rule);
  FFormRuleCount = RuleCount();
}

TFormParser::~TFormParser() = default;

void TFormParser::ClearObject() {
  FFates.clear();
  TFormParseState& S = State();
  S.ResetObject();
  S.NestedCount = 0;
  FProperties.clear();
  FNestedObjects.clear();
}

void TFormParser::GetTerminalSet(const std::string& Name, TCharSet& Chars, bool& Single) {
  if (Name == "<*delim>") {
    Chars.reset();
    for (const char* C = kFormDelimChars; *C; ++C) Chars.set(static_cast<unsigned char>(*C));
    Single = false;
    return;
  }
  TLL1Parser::GetTerminalSet(Name, Chars, Single);
}

void TFormParser::BeforeParse() {
  ClearMemo();
  ClearObject();
  // A parse that was cut short may have left the nesting bookkeeping behind.
  State().NestLevel = 0;
  State().NestedStart = 0;
}

void TFormParser::AfterParse(bool& Result) {
  ClearMemo();
  if (!Result) ClearObject();
}

void TFormParser::ClearMemo() {
  FObjectMemo.clear();
  FValueMemo.clear();
}

// The work before and after the inherited call lives in helpers of their own, so that the
// frame that stays on the stack for every nested rule is small.
bool TFormParser::ParseNonterminal(const std::string& Name) {
  const TRole Role = RoleOf(Name);
  // The object a Parse starts with; nested objects are part of its direct parse.
  if (Role == TRole::Object && Depth() == 0 && DirectParsing && RuleCount() == FFormRuleCount) {
    const int Direct = ParseObjectDirect();
    if (Direct >= 0) return Direct == 1;
  }
  const int Kind = Role == TRole::Other ? 0 : EnterNonterminal(static_cast<int>(Role));
  bool Result;
  if (FMemoEnabled && Role >= TRole::Value && Role != TRole::Object) {
    Result = ParseValueMemo(Name, static_cast<int>(Role));
  } else if (FMemoEnabled && Role == TRole::Object && State().NestLevel >= 1 &&
             State().PropName.empty()) {
    Result = ParseNestedObjectMemo(Name);
  } else {
    Result = TLL1Parser::ParseNonterminal(Name);
  }
  if (Kind != 0) LeaveNonterminal(Kind, Result);
  return Result;
}

int TFormParser::EnterNonterminal(int RoleValue) {
  TFormParseState& S = State();
  const TRole Role = static_cast<TRole>(RoleValue);
  const TCapture Capture = CaptureOf(Role);
  if (Capture != TCapture::None) {
    S.StartPos = S.Pos;
    return static_cast<int>(Capture);
  }
  if (Role != TRole::NestedObj) return 0;
  if (++S.NestLevel == 1) {
    S.NestedStart = S.Pos;
    while (S.NestedStart > 1 && Text()[S.NestedStart - 2] == ' ') --S.NestedStart;
  }
  return kNestedKind;
}

void TFormParser::LeaveNonterminal(int Kind, bool Result) {
  TFormParseState& S = State();
  if (Kind == kNestedKind) {
    --S.NestLevel;
    if (Result && S.NestLevel == 0) {
      int E = S.Pos;
      while (E > S.NestedStart && E > 1 && IsDelim(Text()[E - 2])) --E;
      // Every nested object is kept, even one whose text repeats an earlier one: dropping it
      // would lose an object of the form. Backtracking never adds one twice (see note
      // [form state rollback]).
      FNestedObjects.emplace_back(Text().substr(S.NestedStart - 1, E - S.NestedStart));
      S.NestedStart = 0;
      S.NestedCount = S.NestedCount + 1;
    }
    return;
  }
  if (!Result) return;
  const int From = S.StartPos >= 1 ? S.StartPos : S.Pos;
  std::string Captured(Text().substr(From - 1, S.Pos - From));
  switch (static_cast<TCapture>(Kind)) {
    case TCapture::ObjName:
      if (S.NestLevel == 0) S.ObjName = std::move(Captured);
      break;
    case TCapture::ObjType:
      if (S.NestLevel == 0) S.ObjType = std::move(Captured);
      break;
    case TCapture::Keyword:
      if (S.NestLevel == 0) S.Keyword = std::move(Captured);
      break;
    case TCapture::FullPropName:
      S.PropName = std::move(Captured);
      break;
    case TCapture::PropValue:
      if (!S.PropName.empty()) {
        if (S.NestLevel == 0) ConvertCaptured(From, Captured);
        S.PropName.clear();
      }
      break;
    case TCapture::None:
      break;
  }
  S.StartPos = 0;
}

// Converts the property named by the state's PropName whose value text Value was captured at
// the 1-based position From.
void TFormParser::ConvertCaptured(int From, const std::string& Value) {
  const std::string Prop = State().PropName;
  if (!RecordFates) {
    ConvertProperty(Prop, Value);
    return;
  }
  // See note [property fates].
  const int First = static_cast<int>(FProperties.size());
  FCurrentNote = TPropertyNote::None;
  ConvertProperty(Prop, Value);
  TPropertyFate& F = FFates[From];
  F.Pos = From;
  F.Name = Prop;
  F.Value = Value;
  F.FirstOutput = First;
  F.OutputCount = static_cast<int>(FProperties.size()) - First;
  F.Note = FCurrentNote;
}

// Parses the object at the state's position by direct calls and replays what the hooks would
// have captured along its path: the header, every property of the object itself converted in
// text order, every nested object's text. Returns 1 on a match, 0 when the grammar does not
// match, -1 when the engine has to decide (see note [direct parsing]).
int TFormParser::ParseObjectDirect() {
  TFormParseState& S = State();
  const std::string_view T = Text();
  TDirectObject& O = FDirectObject;
  switch (FDirect.ParseObject(T, S.Pos - 1, MaxDepth(), O)) {
    case TDirectResult::TooDeep:
      return -1;
    case TDirectResult::NoMatch:
      return 0;
    case TDirectResult::Match:
      break;
  }
  const auto Span = [&T](const TDirectSpan& Sp) {
    return std::string(
        T.substr(static_cast<size_t>(Sp.Begin), static_cast<size_t>(Sp.End - Sp.Begin)));
  };
  S.Keyword = Span(O.Keyword);
  S.ObjName = Span(O.ObjName);
  S.ObjType = Span(O.ObjType);
  for (const TDirectElement& E : O.Elements) {
    if (E.Nested) {
      // The same bounds as the nested object's capture: back over the spaces before it, and
      // without the blanks after it.
      int Start = E.Whole.Begin + 1;
      while (Start > 1 && T[Start - 2] == ' ') --Start;
      int End = E.Whole.End + 1;
      while (End > Start && End > 1 && IsDelim(T[End - 2])) --End;
      FNestedObjects.emplace_back(T.substr(Start - 1, End - Start));
      S.NestedCount = S.NestedCount + 1;
      continue;
    }
    S.PropName = Span(E.Name);
    S.StartPos = E.Value.Begin + 1;
    S.Pos = E.Value.End + 1;
    ConvertCaptured(S.StartPos, Span(E.Value));
    S.PropName.clear();
    S.StartPos = 0;
  }
  S.Pos = O.End + 1;
  return 1;
}

bool TFormParser::ParseValueMemo(const std::string& Name, int Role) {
  // See note [memoised re-parses].
  TFormParseState& S = State();
  const int Start = S.Pos;
  const std::int64_t Key = static_cast<std::int64_t>(Start) * 16 + Role;
  if (const auto It = FValueMemo.find(Key); It != FValueMemo.end()) {
    if (It->second == 0) return false;
    S.Pos = It->second;
    return true;
  }
  const bool Result = TLL1Parser::ParseNonterminal(Name);
  FValueMemo[Key] = Result ? S.Pos : 0;
  return Result;
}

bool TFormParser::ParseNestedObjectMemo(const std::string& Name) {
  // See note [memoised re-parses].
  TFormParseState& S = State();
  const int Start = S.Pos;
  if (const auto It = FObjectMemo.find(Start); It != FObjectMemo.end()) {
    if (!It->second.Matched) return false;
    S.Pos = It->second.EndPos;
    S.StartPos = It->second.StartPos;
    S.PropName = It->second.PropName;
    return true;
  }
  const bool Result = TLL1Parser::ParseNonterminal(Name);
  TObjectMemo Memo;
  Memo.Matched = Result;
  if (Result) {
    Memo.EndPos = S.Pos;
    Memo.StartPos = S.StartPos;
    Memo.PropName = S.PropName;
  }
  FObjectMemo[Start] = std::move(Memo);
  return Result;
}

std::vector<TPropertyFate> TFormParser::PropertyFates() const {
  std::vector<TPropertyFate> Fates;
  Fates.reserve(FFates.size());
  for (const auto& [Pos, F] : FFates) Fates.push_back(F);
  return Fates;
}

void TFormParser::AddProperty(const std::string& Name, const std::string& Value) {
  FProperties.push_back(TFormProperty{Name, SplitLines(Value)});
  TFormParserUtils::SetPropCount(State(), State().PropCount + 1);
}

void TFormParser::ConvertProperty(const std::string& PropName, const std::string& Value) {
  const std::string ObjType = State().ObjType;
  if (PropName == "DatabaseName") {
    if (ObjType == "TDatabase") {
      NoteProperty(TPropertyNote::OwnAlias);
      return;
    }
    std::string Component;
    if (OnGetDatabaseComponent) OnGetDatabaseComponent(PropName, StripEnds(Value), Component);
    if (!Component.empty())
      AddProperty("Connection", Component);
    else
      NoteProperty(TPropertyNote::UnknownAlias);
    return;
  }
  if (PropName == "Params.Strings" && ObjType == "TDatabase") {
    NoteProperty(TPropertyNote::ParamsSplit);
    static const std::pair<const char*, const char*> kParams[] = {
        {"USER NAME", "Username"}, {"PASSWORD", "Password"}, {"SERVER NAME", "Server"}};
    for (const auto& [Param, Target] : kParams) {
      const std::string V = TFormParserUtils::ListValue(Value, Param);
      if (!V.empty()) AddProperty(Target, V);
    }
    return;
  }
  if (PropName == "DataSource" && ObjType == "TQuery") {
    if (!Value.empty())
      AddProperty("MasterSource", Value);
    else
      NoteProperty(TPropertyNote::EmptyValue);
    return;
  }
  if (PropName == "ParamData" && (ObjType == "TQuery" || ObjType == "TStoredProc")) {
    if (!Value.empty())
      AddProperty("ParamData", Value);
    else
      NoteProperty(TPropertyNote::EmptyValue);
    return;
  }
  const TClassRegistry& Registry = TClassRegistry::Instance();
  if (!Registry.IsRegistered(NewClassName) ||
      Registry.HasPublishedProperty(NewClassName, FirstComponent(PropName)) || PropName == "Left" ||
      PropName == "Top")
    AddProperty(PropName, Value);
  else
    NoteProperty(TPropertyNote::NotPublished);
}

void TFormParser::WriteObject(int Level, std::string& Text) {
  Text.clear();
  const TFormParseState& S = State();
  if (S.Keyword.empty() || S.ObjName.empty()) return;
  const std::string Outer(static_cast<size_t>(Level < 0 ? 0 : Level) * 2, ' ');
  const std::string Indent = Outer + "  ";
  const std::string LineIndent = Indent + "  ";
  Text += Outer + S.Keyword + " " + S.ObjName + ": " +
          (NewClassName.empty() ? S.ObjType : NewClassName) + "\r\n";
  for (const TFormProperty& P : FProperties) {
    Text += Indent + P.Name + " = ";
    for (size_t I = 0; I < P.Lines.size(); ++I) {
      if (I > 0) Text += "\r\n" + LineIndent;
      Text += P.Lines[I];
    }
    Text += "\r\n";
  }
  for (const std::string& N : FNestedObjects) Text += N + "\r\n";
  Text += Outer + "end\r\n";
}

}  // namespace vkr
