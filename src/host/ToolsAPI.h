#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The open-tools interfaces through which the library reaches the IDE. Objects are held by
// std::shared_ptr (the IDE's interfaces are reference counted); an object answers for the
// interfaces it implements through QueryInterface, looked up by interface identifier, and
// Supports<I>() wraps that lookup so that the result shares the object's ownership.

namespace vkr {

/// An interface identifier, written "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
struct TGUID {
  std::uint32_t D1 = 0;              ///< first group
  std::uint16_t D2 = 0;              ///< second group
  std::uint16_t D3 = 0;              ///< third group
  std::array<std::uint8_t, 8> D4{};  ///< last two groups, byte by byte

  /// Parses the braced text form; a malformed text is a compile-time error when constexpr.
  static constexpr TGUID Parse(std::string_view Text) {
    TGUID G;
    if (Text.size() != 38 || Text.front() != '{' || Text.back() != '}') throw "malformed GUID";
    std::size_t Pos = 1;
    auto Hex = [&](int Digits) {
      std::uint32_t V = 0;
      for (int I = 0; I < Digits; ++I) {
        char C = Text[Pos++];
        std::uint32_t D = C >= '0' && C <= '9'   ? std::uint32_t(C - '0')
                          : C >= 'A' && C <= 'F' ? std::uint32_t(C - 'A' + 10)
                          : C >= 'a' && C <= 'f' ? std::uint32_t(C - 'a' + 10)
                                                 : throw "malformed GUID";
        V = V * 16 + D;
      }
      return V;
    };
    auto Dash = [&] {
      if (Text[Pos++] != '-') throw "malformed GUID";
    };
    G.D1 = Hex(8);
    Dash();
    G.D2 = std::uint16_t(Hex(4));
    Dash();
    G.D3 = std::uint16_t(Hex(4));
    Dash();
    G.D4[0] = std::uint8_t(Hex(2));
    G.D4[1] = std::uint8_t(Hex(2));
    Dash();
    for (int I = 2; I < 8; ++I) G.D4[I] = std::uint8_t(Hex(2));
    return G;
  }
  /// The braced, upper-case text form.
  std::string ToString() const;
  /// Identifiers are equal when every group is.
  friend constexpr bool operator==(const TGUID&, const TGUID&) = default;
};

/// Root of every open-tools interface.
class IUnknown {
 public:
  /// {00000000-0000-0000-C000-000000000046}
  static constexpr TGUID IID = TGUID::Parse("{00000000-0000-0000-C000-000000000046}");
  virtual ~IUnknown() = default;
  /// The part of this object that implements the interface IID, or nullptr when it has none.
  /// The pointer is to the interface type named by IID (cast with static_cast from void*).
  virtual void* QueryInterface(const TGUID& IID) = 0;
};

/// The object behind Obj seen as interface I, sharing Obj's ownership; empty when unsupported.
template <class I, class From>
std::shared_ptr<I> Supports(const std::shared_ptr<From>& Obj) {
  if (!Obj) return nullptr;
  void* P = Obj->QueryInterface(I::IID);
  if (!P) return nullptr;
  return std::shared_ptr<I>(Obj, static_cast<I*>(P));
}

class IOTAModule;
class IOTAProject;

/// An editor of one file of a module (source, form, ...).
class IOTAEditor : public IUnknown {
 public:
  /// {F17A7BD0-E07D-11D1-AB0B-00C04FB16FB3}
  static constexpr TGUID IID = TGUID::Parse("{F17A7BD0-E07D-11D1-AB0B-00C04FB16FB3}");
  /// The file this editor shows.
  virtual std::string GetFileName() = 0;
  /// Brings this editor to the front.
  virtual void Show() = 0;
  /// The module this editor belongs to.
  virtual std::shared_ptr<IOTAModule> GetModule() = 0;
};

/// The editor of a Pascal source file; recognised by its identifier.
class IOTASourceEditor : public IOTAEditor {
 public:
  /// {F17A7BD1-E07D-11D1-AB0B-00C04FB16FB3}
  static constexpr TGUID IID = TGUID::Parse("{F17A7BD1-E07D-11D1-AB0B-00C04FB16FB3}");
  /// Number of lines of the text in the editor buffer.
  virtual int GetLinesInBuffer() = 0;
};

/// One open module: a unit with its files, a project or a project group.
class IOTAModule : public IUnknown {
 public:
  /// {6AEF2D15-9D13-4DD2-8ACA-13B2D9A1B7DA}
  static constexpr TGUID IID = TGUID::Parse("{6AEF2D15-9D13-4DD2-8ACA-13B2D9A1B7DA}");
  /// The module's main file name.
  virtual std::string GetFileName() = 0;
  /// Saves the module; ChangeName asks for a new name, ForceSave saves even when unmodified.
  virtual bool Save(bool ChangeName, bool ForceSave) = 0;
  /// Closes the module; true when it was closed.
  virtual bool Close() = 0;
  /// Number of files of the module (a unit with a form has two).
  virtual int GetModuleFileCount() = 0;
  /// The editor of file Index of the module.
  virtual std::shared_ptr<IOTAEditor> GetModuleFileEditor(int Index) = 0;
  /// Number of projects that own this module.
  virtual int GetOwnerCount() = 0;
  /// Owner project Index.
  virtual std::shared_ptr<IOTAProject> GetOwner(int Index) = 0;
};

/// A module entry of a project: what the project file lists.
class IOTAModuleInfo : public IUnknown {
 public:
  /// {49BD99BC-12A3-4339-A5D5-A54A25C16379}
  static constexpr TGUID IID = TGUID::Parse("{49BD99BC-12A3-4339-A5D5-A54A25C16379}");
  /// The module's full file name; may be empty.
  virtual std::string GetFileName() = 0;
  /// The module's name as the project file writes it.
  virtual std::string GetName() = 0;
};

/// A project: a module whose file is the project file, listing its modules.
class IOTAProject : public IOTAModule {
 public:
  /// {FB657F1F-9A63-46CF-9F68-0EE3017DE2D5}
  static constexpr TGUID IID = TGUID::Parse("{FB657F1F-9A63-46CF-9F68-0EE3017DE2D5}");
  /// Number of modules of the project.
  virtual int GetModuleCount() = 0;
  /// Module entry Index.
  virtual std::shared_ptr<IOTAModuleInfo> GetModule(int Index) = 0;
};

/// The project group: the projects open together, one of them active.
class IOTAProjectGroup : public IOTAModule {
 public:
  /// {F17A7BCB-E07D-11D1-AB0B-00C04FB16FB3}
  static constexpr TGUID IID = TGUID::Parse("{F17A7BCB-E07D-11D1-AB0B-00C04FB16FB3}");
  /// The active project; nullptr when the group is empty.
  virtual std::shared_ptr<IOTAProject> GetActiveProject() = 0;
  /// Number of projects in the group.
  virtual int GetProjectCount() = 0;
  /// Project Index.
  virtual std::shared_ptr<IOTAProject> GetProject(int Index) = 0;
};

/// All modules open in the IDE.
class IOTAModuleServices : public IUnknown {
 public:
  /// {F17A7BCD-E07D-11D1-AB0B-00C04FB16FB3}
  static constexpr TGUID IID = TGUID::Parse("{F17A7BCD-E07D-11D1-AB0B-00C04FB16FB3}");
  /// Number of open modules.
  virtual int GetModuleCount() = 0;
  /// Open module Index.
  virtual std::shared_ptr<IOTAModule> GetModule(int Index) = 0;
};

/// The IDE's file actions.
class IOTAActionServices : public IUnknown {
 public:
  /// {F17A7BC9-E07D-11D1-AB0B-00C04FB16FB3}
  static constexpr TGUID IID = TGUID::Parse("{F17A7BC9-E07D-11D1-AB0B-00C04FB16FB3}");
  /// Opens a project; NewProjGroup closes the current group first.
  virtual bool OpenProject(const std::string& ProjName, bool NewProjGroup) = 0;
  /// Rereads FileName from disk into the open module that holds it.
  virtual bool ReloadFile(const std::string& FileName) = 0;
};

/// Notifications the IDE sends to an add-in.
class IOTANotifier : public IUnknown {
 public:
  /// {B6FBDF84-65DC-4C39-9FC4-A7FA97E93970}
  static constexpr TGUID IID = TGUID::Parse("{B6FBDF84-65DC-4C39-9FC4-A7FA97E93970}");
  /// After the add-in's module was saved.
  virtual void AfterSave() = 0;
  /// Before the add-in's module is saved.
  virtual void BeforeSave() = 0;
  /// The IDE is letting go of the add-in.
  virtual void Destroyed() = 0;
  /// The add-in's module was modified.
  virtual void Modified() = 0;
};

/// The states of a wizard's menu item, as bits.
enum TWizardState : unsigned { wsEnabled = 1, wsChecked = 2 };

/// An add-in known to the IDE.
class IOTAWizard : public IOTANotifier {
 public:
  /// {B75C0CE0-EEA6-11D1-9504-00608CCBF153}
  static constexpr TGUID IID = TGUID::Parse("{B75C0CE0-EEA6-11D1-9504-00608CCBF153}");
  /// Unique identifier of the add-in.
  virtual std::string GetIDString() = 0;
  /// Display name.
  virtual std::string GetName() = 0;
  /// Set of TWizardState bits.
  virtual unsigned GetState() = 0;
  /// Runs the add-in (menu wizards only).
  virtual void Execute() = 0;
};

/// The IDE's services object; the entry point sets it. Empty outside an IDE.
extern std::shared_ptr<IUnknown> BorlandIDEServices;

}  // namespace vkr
