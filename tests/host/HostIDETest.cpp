/*
 * Checks the host that serves the IDE's tool interfaces: GUID parsing, interface lookup through
 * Supports with ownership shared between views, and TIDEUtils with and without services or a
 * project. It also covers how a project's uses clause is read and its unit paths resolved against
 * the disk, how an opened project appears as modules, editors and owners, and how reloads find
 * their module. THostScope installs one host as the global BorlandIDEServices and clears it at
 * scope end, so it must be created before the TIDEUtils calls that should see it. A memory file
 * system scope sends every read of project, form and source files through that file system.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "HostTestUtil.h"
#include "host/HostIDE.h"
#include "host/IDEUtils.h"
#include "host/ProjectFile.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "support/MemFileSystem.h"
#include "util/StringUtils.h"

namespace vkr {
namespace {

using test::TempFolder;

// Installs a host as the IDE's services for one test.
struct THostScope {
  std::shared_ptr<THostIDE> Host = THostIDE::Create();
  THostScope() { BorlandIDEServices = Host->AsServices(); }
  // Clearing the global on the way out keeps the host from outliving the test.
  ~THostScope() { BorlandIDEServices.reset(); }
};

TEST(ToolsAPI, GuidParsesAndPrintsBack) {
  // Parse is constexpr and reads hex digits in either case. ToString prints them in upper case.
  constexpr TGUID G = TGUID::Parse("{f17a7bcd-E07D-11D1-AB0B-00C04FB16FB3}");
  EXPECT_EQ(G.ToString(), "{F17A7BCD-E07D-11D1-AB0B-00C04FB16FB3}");
  EXPECT_EQ(G, IOTAModuleServices::IID);
  EXPECT_NE(IOTAEditor::IID, IOTASourceEditor::IID);
  EXPECT_EQ(IOTAWizard::IID.ToString(), "{B75C0CE0-EEA6-11D1-9504-00608CCBF153}");
  // One digit short in the last group.
  EXPECT_ANY_THROW(TGUID::Parse("{F17A7BCD-E07D-11D1-AB0B-00C04FB16FB}"));
  // A separator other than a hyphen.
  EXPECT_ANY_THROW(TGUID::Parse("{F17A7BCD-E07D-11D1-AB0BX00C04FB16FB3}"));
}

TEST(ToolsAPI, SupportsFindsInterfacesAndSharesOwnership) {
  auto Host = THostIDE::Create();
  std::shared_ptr<IUnknown> Services = Host->AsServices();
  auto Modules = Supports<IOTAModuleServices>(Services);
  auto Actions = Supports<IOTAActionServices>(Services);
  ASSERT_TRUE(Modules);
  ASSERT_TRUE(Actions);
  EXPECT_FALSE(Supports<IOTAProjectGroup>(Services));
  // An empty pointer yields an empty result rather than an error.
  EXPECT_FALSE(Supports<IOTAModuleServices>(std::shared_ptr<IUnknown>()));
  // Both interfaces are views of one object, which lives as long as any of them.
  EXPECT_EQ(static_cast<THostIDE*>(Actions.get()), Host.get());
  std::weak_ptr<THostIDE> Weak = Host;
  Host.reset();
  Services.reset();
  Modules.reset();
  // Actions alone still keeps the host alive.
  EXPECT_FALSE(Weak.expired());
  Actions.reset();
  EXPECT_TRUE(Weak.expired());
}

TEST(IDEUtils, WithoutServicesOrProject) {
  BorlandIDEServices.reset();
  EXPECT_EQ(TIDEUtils::GetProjectFileName(), "");
  EXPECT_FALSE(TIDEUtils::SaveProject());
  // Closing with nothing open counts as success.
  EXPECT_TRUE(TIDEUtils::CloseProjectGroup());
  EXPECT_EQ(TIDEUtils::GetProjectModuleCount(), 0);
  EXPECT_EQ(TIDEUtils::GetProjectModuleFileName(0), "");
  TIDEUtils::ReloadFile("x.pas");  // no services: nothing happens
  // Without services this call does nothing.
  TIDEUtils::OpenProject("");

  THostScope S;  // services, but no project open
  EXPECT_FALSE(TIDEUtils::GetProjectGroup());
  EXPECT_EQ(TIDEUtils::GetProjectFileName(), "");
  EXPECT_FALSE(TIDEUtils::SaveProject());
  EXPECT_TRUE(TIDEUtils::CloseProjectGroup());
  // Nothing was open, so the host closed nothing.
  EXPECT_EQ(S.Host->CloseCount(), 0);
  TIDEUtils::OpenProject("");
  // The empty name is recorded as an open request but opens no project.
  EXPECT_EQ(S.Host->OpenedProjects(), std::vector<std::string>{""});
  EXPECT_FALSE(S.Host->Project());
}

// A Windows project: backslashes, other letter case on disk, comments, units without paths.
const char* const WindowsDpr =
    "\xEF\xBB\xBFprogram Shop;\r\n"
    "{ uses Fake in 'fake.pas'; }\r\n"
    "uses\r\n"
    "  Forms, // Ghost in 'ghost.pas',\r\n"
    "  Main in 'Main.pas' {MainForm},\r\n"
    "  (* Old in 'old.pas', *) Data.Module in 'Data\\DataMod.PAS' {DM: TDataModule},\r\n"
    "  Util in '..\\shared\\util.pas',\r\n"
    "  Odd in 'It''s.pas',\r\n"
    "  Missing in 'Gone\\None.pas';\r\n"
    "{$R *.res}\r\nbegin\r\n  Application.Run;\r\nend.\r\n";

TEST(ProjectFile, ReadsUsesClauseInOrderAndResolvesWindowsPaths) {
  TempFolder T;
  std::string Main = T.Write("app/main.pas", "unit Main;");
  std::string Data = T.Write("app/data/datamod.pas", "unit DataMod;");
  std::string Util = T.Write("shared/Util.pas", "unit Util;");
  std::string Odd = T.Write("app/It's.pas", "unit Odd;");
  std::string Dpr = T.Write("app/Shop.dpr", WindowsDpr);

  auto Units = ReadProjectUnits(Dpr);
  // Forms has no 'in' path, and Fake, Ghost and Old sit in comments. That leaves Main,
  // Data.Module, Util, Odd and Missing, five units.
  ASSERT_EQ(Units.size(), 5u);
  EXPECT_EQ(Units[0].Name, "Main");
  EXPECT_EQ(Units[0].FileName, Main);
  EXPECT_EQ(Units[1].Name, "Data.Module");
  // InPath keeps the text exactly as written in the clause.
  EXPECT_EQ(Units[1].InPath, "Data\\DataMod.PAS");
  // 'Data\DataMod.PAS' resolves, ignoring letter case, to app/data/datamod.pas on disk.
  EXPECT_EQ(Units[1].FileName, Data);
  EXPECT_EQ(Units[2].FileName, Util);
  // The doubled quote in 'It''s.pas' reads as a single quote.
  EXPECT_EQ(Units[3].FileName, Odd);
  // Nothing on disk: the written parts are kept, with native separators.
  EXPECT_EQ(Units[4].FileName, T.Str("app/Gone/None.pas"));
}

TEST(ProjectFile, UnitsSharingAFolderResolveEachAsTheirOwnPathWould) {
  // A folder is resolved once for all the units in it; each file name is still looked up.
  TempFolder T;
  T.Write("app/Forms/A.pas", "");
  T.Write("app/Forms/b.PAS", "");
  T.Write("app/Top.pas", "");
  std::string Dpr =
      T.Write("app/P.dpr",
              "program P;\r\nuses\r\n"
              "  A in 'FORMS\\A.pas', B in 'FORMS\\B.pas', C in 'FORMS\\C.pas',\r\n"
              "  D in 'Gone\\D.pas', E in 'Gone\\Top.pas', F in 'FORMS\\..\\Top.pas',\r\n"
              "  G in 'Forms\\A.pas';\r\nbegin\r\nend.\r\n");
  std::vector<std::string> Got;
  for (const auto& U : ReadProjectUnits(Dpr)) Got.push_back(U.FileName);
  // C is not on disk but takes the folder's disk spelling, Forms. D and E sit under the missing
  // Gone folder and keep the written path, although Top.pas exists one level up. F normalises
  // FORMS\..\Top.pas to app/Top.pas, and G resolves to the same file as A.
  EXPECT_EQ(Got, (std::vector<std::string>{T.Str("app/Forms/A.pas"), T.Str("app/Forms/b.PAS"),
                                           T.Str("app/Forms/C.pas"), T.Str("app/Gone/D.pas"),
                                           T.Str("app/Gone/Top.pas"), T.Str("app/Top.pas"),
                                           T.Str("app/Forms/A.pas")}));
}

TEST(ProjectFile, ClauseShapes) {
  struct Case {
    const char* Text;
    std::vector<std::string> Names;
  };
  // Covers uses in library, contains in package, upper-case keywords, a clause broken by a missing
  // comma, and text cut off mid-clause.
  const Case Cases[] = {
      {"program P; begin end.", {}},
      {"program P; uses SysUtils, Forms; begin end.", {}},
      {"library L; uses A in 'a.pas', B in 'b.pas'; exports X; end.", {"A", "B"}},
      {"package K; requires rtl; contains C in 'c.pas', D in 'd.pas'; end.", {"C", "D"}},
      {"PROGRAM P; USES X IN 'x.pas'; BEGIN END.", {"X"}},
      {"program P; uses A in 'a.pas' B in 'b.pas';", {"A"}},  // missing comma ends the clause
      {"program P; uses A in", {}},                           // cut off
  };
  for (const auto& C : Cases) {
    std::vector<std::string> Got;
    // The text is parsed directly, with /tmp as the folder that paths resolve against.
    for (const auto& U : ParseProjectUnits(C.Text, "/tmp")) Got.push_back(U.Name);
    EXPECT_EQ(Got, C.Names) << C.Text;
  }
}

TEST(ProjectFile, UnreadableProjectNamesTheFile) {
  try {
    ReadProjectUnits("/nonexistent/P.dpr");
    // Reaching this line means no exception was thrown.
    FAIL();
  } catch (const Exception& E) {
    // The exception message names the unreadable project file.
    EXPECT_NE(std::string(E.what()).find("/nonexistent/P.dpr"), std::string::npos);
  }
}

TEST(HostIDE, OpensProjectAndServesIDEUtils) {
  TempFolder T;
  std::string Main = T.Write("app/main.pas", "unit Main;\r\n");
  // The form file for main.pas is found despite being spelt MAIN.DFM.
  T.Write("app/MAIN.DFM", "object MainForm: TForm\r\nend\r\n");
  std::string Data = T.Write("app/data/datamod.pas", "unit DataMod;");
  std::string Dpr = T.Write(
      "app/Shop.dpr", "program Shop; uses Main in 'Main.pas', DataMod in 'Data\\DataMod.pas';");
  THostScope S;
  TIDEUtils::OpenProject(Dpr);
  EXPECT_EQ(TIDEUtils::GetProjectFileName(), Dpr);
  ASSERT_EQ(TIDEUtils::GetProjectModuleCount(), 2);
  EXPECT_EQ(TIDEUtils::GetProjectModuleFileName(0), Main);
  EXPECT_EQ(TIDEUtils::GetProjectModuleFileName(1), Data);
  // An index past the last unit yields an empty name.
  EXPECT_EQ(TIDEUtils::GetProjectModuleFileName(2), "");
  EXPECT_TRUE(TIDEUtils::SaveProject());
  EXPECT_EQ(S.Host->Project()->SaveCount(), 1);
  // Makes the next save report failure.
  S.Host->Project()->SetSaveResult(false);
  EXPECT_FALSE(TIDEUtils::SaveProject());

  // Open modules: the group, the project, then the units; a unit with a form has two files
  // whose first editor is a source editor, owned by the current project.
  auto Services = Supports<IOTAModuleServices>(BorlandIDEServices);
  // Four modules: the group, the project, then the two units.
  ASSERT_EQ(Services->GetModuleCount(), 4);
  EXPECT_TRUE(Supports<IOTAProjectGroup>(Services->GetModule(0)));
  EXPECT_TRUE(Supports<IOTAProject>(Services->GetModule(1)));
  auto MainMod = Services->GetModule(2);
  EXPECT_FALSE(Supports<IOTAProject>(MainMod));
  ASSERT_EQ(MainMod->GetModuleFileCount(), 2);
  EXPECT_TRUE(Supports<IOTASourceEditor>(MainMod->GetModuleFileEditor(0)));
  EXPECT_FALSE(Supports<IOTASourceEditor>(MainMod->GetModuleFileEditor(1)));
  EXPECT_EQ(MainMod->GetModuleFileEditor(1)->GetFileName(), T.Str("app/MAIN.DFM"));
  // The data unit has no form file, so it holds just its source.
  EXPECT_EQ(Services->GetModule(3)->GetModuleFileCount(), 1);
  ASSERT_EQ(MainMod->GetOwnerCount(), 1);
  EXPECT_EQ(MainMod->GetOwner(0).get(), TIDEUtils::GetCurrentProject().get());
  MainMod->GetModuleFileEditor(0)->Show();
  // Show on the editor handed out is counted on the host's own unit module.
  EXPECT_EQ(S.Host->UnitModules()[0]->Editors()[0]->ShowCount(), 1);

  TIDEUtils::ReloadFile(Main);
  TIDEUtils::ReloadFile(T.Str("app/elsewhere.pas"));
  // Only the project unit was reloaded on its module.
  EXPECT_EQ(S.Host->UnitModules()[0]->ReloadCount(), 1);
  // Both names are recorded, including the one that belongs to no module.
  EXPECT_EQ(S.Host->ReloadedFiles().size(), 2u);

  EXPECT_TRUE(TIDEUtils::CloseProjectGroup());
  EXPECT_EQ(S.Host->CloseCount(), 1);
  // Closing the group removes every module.
  EXPECT_EQ(Services->GetModuleCount(), 0);
  EXPECT_EQ(TIDEUtils::GetProjectFileName(), "");
  // A module handed out before the close stays usable by its holder.
  EXPECT_EQ(MainMod->GetFileName(), Main);

  TIDEUtils::OpenProject(Dpr);
  // Reopening after a close builds the modules again.
  EXPECT_EQ(TIDEUtils::GetProjectModuleCount(), 2);
  TIDEUtils::OpenProject(T.Str("app/none.dpr"));
  // A project file that does not exist leaves no project open.
  EXPECT_EQ(TIDEUtils::GetProjectFileName(), "");
}

// A reload finds its module however the name is spelt, and a folder listing kept from earlier
// reloads neither names a form that is gone nor hides one added once it is forgotten.
TEST(HostIDE, ReloadFindsTheModuleAndItsCurrentForm) {
  TempFolder T;
  std::string Main = T.Write("app/main.pas", "unit Main;\r\n");
  std::string Data = T.Write("app/data/datamod.pas", "unit DataMod;");
  std::string Form = T.Write("app/data/DataMod.Dfm", "object DataModule1: TDataModule\r\nend\r\n");
  std::string Dpr = T.Write(
      "app/Shop.dpr", "program Shop; uses Main in 'Main.pas', DataMod in 'Data\\DataMod.pas';");
  THostScope S;
  TIDEUtils::OpenProject(Dpr);
  auto MainMod = S.Host->UnitModules()[0];
  auto DataMod = S.Host->UnitModules()[1];
  ASSERT_EQ(DataMod->GetModuleFileCount(), 2);

  // The ./ segment is resolved, so this names the same file as Main.
  EXPECT_TRUE(S.Host->ReloadFile(T.Str("app/./main.pas")));  // the same file on disk
  // An upper-cased path still finds the module.
  EXPECT_TRUE(S.Host->ReloadFile(UpperCase(Main)));          // a Windows project's spelling
  // A file outside the project finds no module and returns false.
  EXPECT_FALSE(S.Host->ReloadFile(T.Str("app/other.pas")));
  EXPECT_EQ(MainMod->ReloadCount(), 2);

  std::filesystem::remove(Form);
  EXPECT_TRUE(S.Host->ReloadFile(Data));
  // After the form file is removed, the reload leaves the module with only its source.
  EXPECT_EQ(DataMod->GetModuleFileCount(), 1);
  T.Write("app/data/DATAMOD.dfm", "object DataModule1: TDataModule\r\nend\r\n");
  // Without forgetting the kept listing, the newly added form with its new spelling would stay
  // hidden.
  S.Host->ForgetListings();
  EXPECT_TRUE(S.Host->ReloadFile(Data));
  ASSERT_EQ(DataMod->GetModuleFileCount(), 2);
  // The form is picked up under the spelling it now has on disk.
  EXPECT_EQ(DataMod->GetModuleFileEditor(1)->GetFileName(), T.Str("app/data/DATAMOD.dfm"));
}

// The host reads the project, finds forms and counts lines through the file system in use,
// so a project held in memory opens as one on the disk does.
TEST(HostIDE, ReadsEverythingThroughTheFileSystemInUse) {
  TMemFileSystem Mem;
  TFileSystemScope Use(Mem);
  for (const char* Dir : {"/mem", "/mem/app", "/mem/app/data"})
    ASSERT_EQ(Mem.MakeDir(Dir), TMakeDirResult::Created);
  ASSERT_TRUE(Mem.WriteFile("/mem/app/main.pas", "unit Main;\r\ninterface\r\nend."));
  ASSERT_TRUE(Mem.WriteFile("/mem/app/Main.Dfm", "object MainForm: TForm\r\nend\r\n"));
  ASSERT_TRUE(Mem.WriteFile("/mem/app/data/datamod.pas", "unit DataMod;\n"));
  ASSERT_TRUE(
      Mem.WriteFile("/mem/app/Shop.dpr",
                    "program Shop; uses Main in 'Main.pas', DataMod in 'Data\\DataMod.pas';"));
  THostScope S;
  TIDEUtils::OpenProject("/mem/app/Shop.dpr");
  ASSERT_EQ(TIDEUtils::GetProjectModuleCount(), 2);
  EXPECT_EQ(TIDEUtils::GetProjectModuleFileName(0), "/mem/app/main.pas");
  EXPECT_EQ(TIDEUtils::GetProjectModuleFileName(1), "/mem/app/data/datamod.pas");
  auto Main = S.Host->UnitModules()[0];
  ASSERT_EQ(Main->GetModuleFileCount(), 2);
  EXPECT_EQ(Main->GetModuleFileEditor(1)->GetFileName(), "/mem/app/Main.Dfm");
  EXPECT_TRUE(Main->Save(false, false));
  auto Source = Supports<IOTASourceEditor>(Main->GetModuleFileEditor(0));
  ASSERT_TRUE(Source);
  // Three lines, because the last line without a line break still counts.
  EXPECT_EQ(Source->GetLinesInBuffer(), 3) << "the last line has no line break";
  // "unit DataMod;\n" counts as one line, since a final line break starts no new one.
  EXPECT_EQ(S.Host->UnitModules()[1]->Editors()[0]->GetLinesInBuffer(), 1);
}

}  // namespace
}  // namespace vkr
