#pragma once
// What the checks of a converted tree need to know about one file, read from its text: for a
// unit its uses clauses, the class names it uses, its class declarations with their fields, the
// forms its resource directives name and the connections its code assigns; for a form its
// objects. Only facts are kept, never the text, so that a large tree costs little memory.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vkr {

class TComponentReplacer;

/// A unit named by a uses clause.
struct TUsedUnit {
  std::string Name;        ///< as written, dotted names whole ("Bde.DBTables")
  bool Interface = false;  ///< in the interface section's clause
};

/// A class of interest named in a unit's code (outside comments, strings and uses clauses).
struct TNamedClass {
  std::string Name;        ///< as written
  int Line = 0;            ///< 1-based
  bool Interface = false;  ///< named in the interface section
};

/// The fields of a class declaration, name -> class as written, in the order declared. Kept
/// compactly, since a huge form class declares millions of fields: the class names once each,
/// and each name in large blocks as the part that differs from the name before it of the same
/// class (Query1001 after Query1000 costs four bytes).
class TFieldList {
 public:
  /// One field: its name and its class.
  using value_type = std::pair<std::string_view, std::string_view>;
  /// Reads the fields in order; a pair's name stays valid until the iterator moves on.
  class TIterator {
   public:
    using value_type = TFieldList::value_type;
    using difference_type = std::ptrdiff_t;
    using reference = value_type;
    using pointer = void;
    using iterator_category = std::input_iterator_tag;

    TIterator() = default;
    /// The field at the iterator.
    value_type operator*() const;
    /// The next field.
    TIterator& operator++();
    /// Same list, same place.
    bool operator==(const TIterator& Other) const {
      return FChunk == Other.FChunk && FPos == Other.FPos;
    }

   private:
    friend class TFieldList;
    TIterator(const TFieldList* List, size_t Chunk);
    void Decode();

    const TFieldList* FList = nullptr;
    size_t FChunk = 0, FPos = 0;
    size_t FNext = 0;                 // where the field after this one starts
    size_t FClass = 0;                // of the field at the iterator
    std::vector<std::string> FNames;  // the last name read of each class
  };
  using const_iterator = TIterator;
  using iterator = TIterator;

  /// Appends the field Name of class Class.
  void Add(std::string_view Name, std::string_view Class);
  /// Gives back the memory kept for adding.
  void ShrinkToFit();
  /// No field.
  bool empty() const { return FCount == 0; }
  /// Number of fields.
  size_t size() const { return FCount; }
  /// The first field.
  const_iterator begin() const { return {this, 0}; }
  /// Past the last field.
  const_iterator end() const { return {this, FChunks.size()}; }

 private:
  std::vector<std::string> FClasses;  // the classes named, each once
  // Per field: class index, the length it shares with the class's name before, the rest's
  // length, the rest.
  std::vector<std::string> FChunks;
  std::vector<std::string> FLast;  // while adding: the last name of each class
  size_t FCount = 0;
  size_t FLastClass = 0;  // the class of the field added last: fields come in runs
};

/// The same fields in the same order.
bool operator==(const TFieldList& A, const std::vector<std::pair<std::string, std::string>>& B);

/// A class declaration "TX = class(TY)" with the fields its body declares.
struct TClassDecl {
  std::string Name;    ///< "TX"
  std::string Parent;  ///< "TY" (the last part of a dotted name); empty for "class" alone
  int Line = 0;        ///< 1-based line of the name
  /// Field name -> its class as written (the last part of a dotted name).
  TFieldList Fields;
};

/// What one unit or project file holds for the checks.
struct TUnitFacts {
  std::string FileName;  ///< full name
  std::string UnitName;  ///< the name after "unit" (dotted whole); empty for a program
  std::vector<TUsedUnit> Uses;
  /// Classes of the target with a declaring unit, each at its first place in each section.
  std::vector<TNamedClass> TargetClasses;
  std::vector<TNamedClass> SourceClasses;  ///< classes the mode converts, still named
  std::vector<TClassDecl> Classes;
  /// Full names of the form files its resource directives name (letter case as written).
  std::vector<std::string> Forms;
  /// X of every "X.Connection :=" (the identifier right before ".Connection").
  std::vector<std::string> ConnectionsAssigned;
};

/// How a form object is opened.
enum class TObjectKeyword : unsigned char { Object, Inherited, Inline };
/// "object", "inherited" or "inline".
const char* KeywordText(TObjectKeyword Keyword);

/// Texts kept in blocks that never move, so that views of them stay valid for the store's life
/// (moves of the store included): the names of a huge form's objects cost their bytes only.
class TTextStore {
 public:
  TTextStore() = default;
  TTextStore(const TTextStore&) = delete;
  TTextStore& operator=(const TTextStore&) = delete;
  TTextStore(TTextStore&&) = default;
  TTextStore& operator=(TTextStore&&) = default;

  /// A lasting copy of Text.
  std::string_view Add(std::string_view Text);
  /// A lasting copy of Text, made once for equal texts (class names).
  std::string_view Intern(std::string_view Text);

 private:
  std::vector<std::unique_ptr<char[]>> FBlocks;
  size_t FUsed = 0, FSize = 0;  // of the last block
  std::unordered_set<std::string_view> FInterned;
};

/// One object of a form file; its texts are held by the form's facts.
struct TFormObjectFacts {
  std::string_view Name;       ///< empty for an object without a name
  std::string_view ClassName;  ///< as written
  int Line = 0;                ///< 1-based line of its header
  int Parent = -1;             ///< index of the object it is nested in; -1 for the root
  TObjectKeyword Keyword = TObjectKeyword::Object;
  bool HasConnection = false;  ///< it sets a Connection property itself
};

/// The objects of a form, kept compactly since a huge form has millions: 24 bytes and its
/// name's bytes each, the class names once. In blocks that never move (no copies as it grows).
class TFormObjectList {
 public:
  /// Appends a copy of O, its texts included.
  void push_back(const TFormObjectFacts& O);
  /// The object at I; its texts stay valid for the list's life.
  TFormObjectFacts operator[](size_t I) const;
  /// Notes that the object at I sets a Connection property itself.
  void SetHasConnection(size_t I) { FObjects[I].Kind |= 1; }
  /// Number of objects.
  size_t size() const { return FObjects.size(); }
  /// No object.
  bool empty() const { return FObjects.empty(); }

 private:
  struct TPacked {
    const char* Name;    // in FTexts
    std::uint32_t Size;  // of the name
    std::uint32_t Kind;  // class number << 3 | keyword << 1 | has a connection
    int Line;
    int Parent;
  };
  std::deque<TPacked> FObjects;
  std::vector<std::string_view> FClasses;  // in FTexts
  std::unordered_map<std::string_view, std::uint32_t> FClassNumbers;
  TTextStore FTexts;
};

/// What one form file holds for the checks.
struct TFormFacts {
  std::string FileName;     ///< full name
  TFormObjectList Objects;  ///< in text order; the first is the root
};

/// Reads the facts of the Pascal source Text of FileName; Mode says which classes are the
/// target's (with a declaring unit) and which the mode converts (its class map and field
/// classes).
TUnitFacts ReadUnitFacts(const std::string& FileName, std::string_view Text,
                         const TComponentReplacer& Mode);
/// Reads the objects of the form text Text of FileName. With Mode, only the root, the inline
/// frames and the objects of classes Mode's conversion touches (IsClassOfInterest) are kept;
/// Parent then names the nearest one kept.
TFormFacts ReadFormFacts(const std::string& FileName, std::string_view Text,
                         const TComponentReplacer* Mode = nullptr);

/// The conversion of Mode touches ClassName: a class it converts, a target class with a
/// declaring unit, or a class the field classes become.
bool IsClassOfInterest(const TComponentReplacer& Mode, std::string_view ClassName);
/// The mode converts ClassName: its class map or, in IBX mode, its field classes hold it.
bool IsSourceClass(const TComponentReplacer& Mode, std::string_view ClassName);

}  // namespace vkr
