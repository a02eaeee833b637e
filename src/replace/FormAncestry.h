#pragma once
// Visual form inheritance across the files of a run: which class each form class descends from
// (from the units' class declarations) and which objects each form holds (from the forms'
// object trees), so that the rewriting of a descendant form can tell whether the ancestor's
// object behind an `inherited` object is converted in the same run.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vkr {

/// The header of one object of a form: "inherited qryItems: TIBQuery".
struct TFormHeader {
  std::string Keyword;  ///< "object", "inherited" or "inline" as written
  std::string Name;     ///< the object's name
  std::string Type;     ///< its class name
};

/// What the run knows of the ancestor of an inherited object.
enum class TAncestorKind {
  Converted,     ///< the ancestor's object is converted in this run
  NotConverted,  ///< the ancestor's form is in the run, its object is not converted
  NoForm,        ///< the ancestor class is known, but no form of the run has it as its root
  Ambiguous,     ///< more than one form (or declaration) of the run would be the ancestor
  Undeclared,    ///< no unit of the run declares the ancestor of the form's class
};

/// The answer for one inherited object: the kind, and the immediate ancestor it names.
struct TAncestorAnswer {
  TAncestorKind Kind = TAncestorKind::Undeclared;
  std::string AncestorClass;  ///< the ancestor form (or frame) class; for Undeclared the
                              ///< class whose ancestor is unknown
  std::string AncestorForm;   ///< the ancestor's form file, when the run has exactly one
};

/// Class declarations of units and object trees of forms, learnt during a run.
class TFormAncestry {
 public:
  /// Tells whether objects of a class are converted by the run (the class map's lookup).
  using TIsMapped = std::function<bool(const std::string& ClassName)>;

  /// Forgets everything learnt.
  void Clear();
  /// Learns the declarations `TChild = class(TParent ...)` of a unit's text.
  void LearnUnit(std::string_view Text);
  /// An object of a form's tree.
  struct TObjectInfo {
    std::string_view Keyword;  ///< lower case
    std::string_view Type;
  };
  /// The objects of a form's tree by key, kept compactly, since a huge form has millions: the
  /// keys in one buffer, the class names once each, an open-addressed table of entry numbers.
  class TObjectTable {
   public:
    /// Adds the object at Key unless one is there already.
    void Add(std::string_view Key, std::string_view Keyword, std::string_view Type);
    /// The object at Key, or false.
    bool Find(std::string_view Key, TObjectInfo& Info) const;
    /// Number of objects.
    size_t Size() const { return FEntries.size(); }

   private:
    struct TEntry {
      size_t Key;          // offset in FKeys
      std::uint32_t Size;  // of the key
      std::uint32_t Kind;  // class number << 2 | keyword number
    };
    std::string_view KeyOf(const TEntry& E) const { return {FKeys.data() + E.Key, E.Size}; }
    // The slot of Key: where it is, or the empty one where it would go.
    size_t SlotOf(std::string_view Key) const;
    void Grow();

    std::string FKeys;
    std::vector<TEntry> FEntries;
    std::vector<std::uint32_t> FSlots;  // entry number + 1; 0 for an empty slot
    std::vector<std::string> FTypes;
    std::unordered_map<std::string, std::uint32_t> FTypeNumbers;
  };
  /// The object tree of one form file.
  struct TFormInfo {
    std::string FileName;
    TFormHeader Root;
    /// Key: the upper-cased names from below the root to the object, joined by ".".
    TObjectTable Objects;
    /// Upper-cased, the first two identifiers after each INLINE keyword of the text: every
    /// class an inline frame of the form may name, however its header is written.
    std::vector<std::string> InlineNames;
  };

  /// Learns the object tree of the form file FileName from its text (a binary form's as text):
  /// its inherited and inline objects, and the objects of the classes IsMapped names.
  void LearnForm(const std::string& FileName, std::string_view Text, const TIsMapped& IsMapped);
  /// Reads what LearnForm learns into Form, learning nothing; false for a text without an
  /// object. Reads no member: forms may be read side by side.
  static bool ReadForm(const std::string& FileName, std::string_view Text,
                       const TIsMapped& IsMapped, TFormInfo& Form);
  /// Learns Form as ReadForm read it; a form file learnt already is kept as it was.
  void AddForm(TFormInfo&& Form);
  /// Whether anything was learnt about forms (without forms no ancestor can be found).
  bool Empty() const { return FForms.empty(); }
  /// Forgets the objects of the forms no Resolve can look into, once every unit and form of
  /// the run is learnt: those whose root class is no unit's ancestor class and no inline
  /// frame's class. Only forms are looked into by their root class, so answers stay the same.
  void DropUnreachable();
  /// Resolves the inherited object at the end of Chain (Chain[0] the form's root, then the
  /// objects enclosing it, then the object itself) to its ancestor's object, following chains
  /// of descendant forms and inline frames.
  TAncestorAnswer Resolve(std::span<const TFormHeader> Chain, const TIsMapped& IsMapped) const;

 private:
  // Where an inherited object's definition is looked for next.
  struct TScope {
    std::string Class;              // the class whose form holds it; empty: not known
    std::vector<std::string> Path;  // its names below that form's root
  };

  TScope NextScope(std::span<const TFormHeader> Chain) const;
  TAncestorAnswer Lookup(const TScope& Scope, const TIsMapped& IsMapped, int Hops) const;

  // Upper-cased class -> its ancestor as written; "" when units disagree.
  std::unordered_map<std::string, std::string> FAncestors;
  std::vector<TFormInfo> FForms;
  std::unordered_set<std::string> FFormFiles;  // the FileName of each of FForms
  // Upper-cased root class -> indexes into FForms.
  std::unordered_map<std::string, std::vector<size_t>> FFormsByClass;
};

}  // namespace vkr
