// "vkrmig convert", "restore" and "demo", run as the built program: what the user sees, exit
// codes, and what is left on disk.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "RunTestUtil.h"

namespace vkr {
namespace {

using namespace vkr::test;

// VkrmigRun takes the workspace W, Run, Out, Err and the snapshot helpers from VkrmigCliTest
// unchanged.
class VkrmigRun : public VkrmigCliTest {};

// A project conversion writes Wiz_Log.txt and RBackup/RExpert.reu into the project folder. Restore
// must bring every converted file back byte for byte. Those two are left behind, so the final
// comparison leaves them out.
TEST_F(VkrmigRun, ConvertThenRestoreBringsBackEveryByte) {
  fs::path App = W.CopyIn(Examples() / "bde-orders", "app");
  auto Before = Snapshot(App);
  ASSERT_EQ(Run("convert " + Q(App / "Orders.dpr")), 0) << Err;
  EXPECT_NE(Out.find("BDE components converted in project " + (App / "Orders.dpr").string()),
            std::string::npos)
      << Out;
  EXPECT_NE(Out.find("  forms/Customers.pas  (3 change(s))\n"), std::string::npos) << Out;
  EXPECT_NE(Out.find("Files processed: 9, changed: 9, warnings: 0\n"), std::string::npos) << Out;
  EXPECT_NE(Out.find("Log file: " + (App / "Wiz_Log.txt").string() + "\n"), std::string::npos)
      << Out;
  EXPECT_NE(Out.find("Undo file: " + (App / "RBackup" / "RExpert.reu").string() + "\n"),
            std::string::npos)
      << Out;
  // Standard error is redirected to a file, so any output there, such as a progress bar, fails
  // this check.
  EXPECT_EQ(Err, "");  // no progress bar when standard error is no terminal
  // The run must leave nothing behind in the temporary area that TempEmpty checks.
  EXPECT_TRUE(W.TempEmpty());

  ASSERT_EQ(Run("restore " + Q(App / "RBackup" / "RExpert.reu")), 0) << Err;
  // Only the first line is compared. It gives the restored count, 9, which is the same as the
  // files changed by the conversion.
  EXPECT_EQ(Out.substr(0, Out.find('\n')),
            "Restored 9 file(s) from " + (App / "RBackup" / "RExpert.reu").string() + ":");
  EXPECT_NE(Out.find("  " + (App / "Reports.DFM").string() + "\n"), std::string::npos) << Out;
  EXPECT_EQ(Snapshot(App, {"RBackup", "Wiz_Log.txt"}), Before);
}

TEST_F(VkrmigRun, DryRunLeavesEveryFileUntouched) {
  fs::path App = W.CopyIn(Examples() / "ibx-inventory", "app");
  auto Before = Snapshot(App);
  // On the IBX example 10 files are read and 9 would change. A dry run writes no log, backup
  // folder or undo file, even with --view-log.
  ASSERT_EQ(Run("convert --from ibx --dry-run --view-log " + Q(App / "Inventory.dpr")), 0) << Err;
  EXPECT_NE(Out.find("Dry run: nothing was written. These files would change:\n"),
            std::string::npos)
      << Out;
  EXPECT_NE(Out.find("  InvData.dfm  ("), std::string::npos) << Out;
  EXPECT_NE(Out.find("Files processed: 10, would change: 9, warnings: 0"), std::string::npos)
      << Out;
  EXPECT_EQ(Out.find("Undo file"), std::string::npos) << Out;
  EXPECT_EQ(Snapshot(App), Before);  // no backup folder, no log, nothing changed
  EXPECT_TRUE(W.TempEmpty());
}

// The benchmarks' phase times: a line per phase of the run, in order, and the totals; the
// conversion is the same.
TEST_F(VkrmigRun, PhaseTimesNameEachPhaseOfTheRun) {
  fs::path App = W.CopyIn(Examples() / "bde-orders", "app");
  ASSERT_EQ(Run("convert --phase-times " + Q(App / "Orders.dpr")), 0) << Err;
  EXPECT_NE(Out.find("Files processed: 9, changed: 9, warnings: 0\n"), std::string::npos) << Out;
  // At carries over from one search to the next, so each phase must appear after the one before
  // it. This checks the order as well as the presence of the phase lines, which go to standard
  // error.
  size_t At = 0;
  for (const char* Phase : {"phase times (ms):", "\n  Converting units ", "\n  Reading forms ",
                            "\n  Converting forms ", "\n  Replacing files ", "\n  total "}) {
    At = Err.find(Phase, At);
    ASSERT_NE(At, std::string::npos) << Phase << " in\n" << Err;
  }
}

TEST_F(VkrmigRun, FolderModeOptions) {
  fs::path App = W.CopyIn(Examples() / "bde-orders", "app");
  auto Before = Snapshot(App);
  // Without -r, folder mode leaves the unit in the forms subfolder untouched while Main.pas is
  // converted. With -q, --no-backup and --no-log the run prints nothing and writes neither RBackup
  // nor the log.
  ASSERT_EQ(Run("convert -q --no-backup --no-log " + Q(App)), 0) << Err;
  EXPECT_EQ(Out, "");
  EXPECT_FALSE(fs::exists(App / "RBackup"));
  EXPECT_FALSE(fs::exists(App / "Wiz_Log.txt"));
  EXPECT_EQ(ReadBytes(App / "forms" / "Customers.pas"), Before["forms/Customers.pas"]);
  EXPECT_NE(ReadBytes(App / "Main.pas"), Before["Main.pas"]);

  fs::path Other = W.CopyIn(Examples() / "bde-orders", "other");
  // With -r the subfolder is converted too. --backup puts the backups in a separate folder,
  // keeping the relative path and using the ~pas extension. The undo file written there restores
  // the whole tree except the log.
  ASSERT_EQ(Run("convert -r --backup " + Q(W.Root / "bk") + " " + Q(Other)), 0) << Err;
  EXPECT_NE(ReadBytes(Other / "forms" / "Customers.pas"), Before["forms/Customers.pas"]);
  EXPECT_EQ(ReadBytes(W.Root / "bk" / "forms" / "Customers.~pas"), Before["forms/Customers.pas"]);
  ASSERT_EQ(Run("restore -q " + Q(W.Root / "bk" / "RExpert.reu")), 0) << Err;
  EXPECT_EQ(Snapshot(Other, {"Wiz_Log.txt"}), Before);
}

TEST_F(VkrmigRun, OnlyTheChosenUnits) {
  fs::path App = W.CopyIn(Examples() / "bde-orders", "app");
  auto Before = Snapshot(App);
  // Units are chosen by name with or without .pas and in any letter case. Each chosen unit's form
  // changes with it, and every unit not chosen stays as it was.
  ASSERT_EQ(Run("convert --units main,Reports.pas " + Q(App / "Orders.dpr")), 0) << Err;
  auto After = Snapshot(App, {"RBackup", "Wiz_Log.txt"});
  for (const char* F : {"Main.pas", "Main.dfm", "Reports.pas", "Reports.DFM"})
    EXPECT_NE(After[F], Before[F]) << F;
  for (const char* F : {"DataMod.pas", "DataMod.dfm", "OrderUtils.pas"})
    EXPECT_EQ(After[F], Before[F]) << F;
}

TEST_F(VkrmigRun, UsageErrorsExitWithTwo) {
  fs::path App = W.CopyIn(Examples() / "bde-orders", "app");
  auto Before = Snapshot(App);
  // The cases are no target, an unknown source, --units on a folder, a unit the project does not
  // name, a unit file as target, -r with a project file, restore without an undo file and an
  // unknown command. All exit 2 and leave the folder unchanged.
  for (const std::string& Args :
       {std::string("convert"), "convert --from odbc " + Q(App),
        "convert --units Main.pas " + Q(App), "convert --units Nope.pas " + Q(App / "Orders.dpr"),
        "convert " + Q(App / "Main.pas"), "convert -r " + Q(App / "Orders.dpr"),
        std::string("restore"), std::string("frobnicate")}) {
    EXPECT_EQ(Run(Args), 2) << Args << "\n" << Err;
    EXPECT_FALSE(Err.empty()) << Args;
  }
  EXPECT_EQ(Snapshot(App), Before);
}

TEST_F(VkrmigRun, FailuresExitWithOneAndSayWhy) {
  fs::path App = W.CopyIn(Examples() / "bde-orders", "app");
  EXPECT_EQ(Run("convert " + Q(W.Root / "nowhere")), 1);
  EXPECT_EQ(Err, "vkrmig: " + (W.Root / "nowhere").string() + ": no such file or folder\n");
  EXPECT_EQ(Run("restore " + Q(W.Root / "none.reu")), 1);
  EXPECT_EQ(Err, "vkrmig: Undo file \"" + (W.Root / "none.reu").string() + "\" does not exist.\n");

  // A read-only unit cannot be replaced: the others are, and the run fails naming it.
  fs::permissions(App / "Main.pas", fs::perms::owner_read);
  // Replacing the read-only Main.pas fails. The run then exits 1 with a message that starts by
  // naming that file.
  EXPECT_EQ(Run("convert " + Q(App / "Orders.dpr")), 1);
  EXPECT_EQ(Err.rfind("vkrmig: could not replace " + (App / "Main.pas").string() + ": ", 0), 0u)
      << Err;
  // Write permission is given back so the later steps and the workspace cleanup can change the
  // file.
  fs::permissions(App / "Main.pas", fs::perms::owner_write, fs::perm_options::add);

  // A missing backup: nothing is restored.
  fs::remove(App / "RBackup" / "DataMod.~pas");
  auto Converted = Snapshot(App);
  // One backup is missing, so restore exits 1, names the unit and its missing backup, and restores
  // none of the other files either.
  EXPECT_EQ(Run("restore " + Q(App / "RBackup" / "RExpert.reu")), 1);
  EXPECT_EQ(Err, "vkrmig: Failed to restore files.\n  " + (App / "DataMod.pas").string() +
                     ": its backup \"" + (App / "RBackup" / "DataMod.~pas").string() +
                     "\" is missing\n");
  EXPECT_EQ(Snapshot(App), Converted);

  // A damaged undo file in the backup folder stops the next run before anything changes.
  WriteBytes(App / "RBackup" / "RExpert.reu", "not an undo file\r\n");
  Converted = Snapshot(App);
  // The damaged undo file stops the run with exit 1 and the line that is broken. Only the log may
  // differ afterwards, so it is left out of both snapshots.
  EXPECT_EQ(Run("convert --from ibx " + Q(App / "Orders.dpr")), 1);
  EXPECT_NE(Err.find("is damaged: line 1"), std::string::npos) << Err;
  auto After = Snapshot(App, {"Wiz_Log.txt"});
  Converted.erase("Wiz_Log.txt");
  EXPECT_EQ(After, Converted);
}

TEST_F(VkrmigRun, ProjectNamingANonAsciiUnitConvertsIt) {
  // The unit's file name on disk is UTF-8; the project names it in UTF-8 or in Windows-1252.
  const std::string Name = "Größe";
  struct Case {
    const char* What;
    std::string InProject;
    std::string Options;
  };
  const Case Cases[] = {
      {"UTF-8", Name, ""},
      {"Windows-1252", "Gr\366\337e", ""},
      {"Windows-1252 named", "Gr\366\337e", "--ansi-codepage 1252 "},
  };
  // N gives each case its own folder, app1 to app3. The unit file on disk always has the UTF-8
  // name, while the project names it in the case's bytes.
  int N = 0;
  for (const Case& C : Cases) {
    fs::path App = W.Root / ("app" + std::to_string(++N));
    WriteBytes(App / (Name + ".pas"), "unit " + Name +
                                          ";\r\ninterface\r\nuses DBTables;\r\nvar\r\n"
                                          "  Q: TQuery;\r\nimplementation\r\nend.\r\n");
    WriteBytes(App / "P.dpr", "program P;\r\nuses\r\n  " + C.InProject + " in '" + C.InProject +
                                  ".pas';\r\nbegin\r\nend.\r\n");
    // Options carries its own trailing space, so an empty value still gives a well-formed command.
    ASSERT_EQ(Run("convert " + C.Options + Q(App / "P.dpr")), 0) << C.What << "\n" << Err;
    EXPECT_NE(Out.find("  " + Name + ".pas  (2 change(s))\n"), std::string::npos) << C.What << "\n"
                                                                                  << Out;
    EXPECT_NE(Out.find("Files processed: 1, changed: 1, warnings: 0\n"), std::string::npos)
        << C.What;
    EXPECT_NE(ReadBytes(App / (Name + ".pas")).find("  Q: TVKRQuery;"), std::string::npos)
        << C.What;
  }
}

TEST_F(VkrmigRun, UnknownCodePageIsAUsageErrorNamingIt) {
  fs::path App = W.CopyIn(Examples() / "bde-orders", "app");
  auto Before = Snapshot(App);
  // convert and scan both reject an unknown code page as a usage error, naming the value. Neither
  // one touches the project.
  for (const std::string Command : {"convert", "scan"}) {
    EXPECT_EQ(Run(Command + " --ansi-codepage 99999 " + Q(App / "Orders.dpr")), 2) << Command;
    EXPECT_EQ(Err, "vkrmig: --ansi-codepage: unknown code page 99999\n") << Command;
  }
  EXPECT_EQ(Snapshot(App), Before);
}

TEST_F(VkrmigRun, DemoConvertsACopyOfTheExample) {
  // The demo copies the BDE example into the given folder's bde-orders subfolder, converts it and
  // prints the restore command. It then runs verify on the project.
  ASSERT_EQ(Run("demo " + Q(W.Root / "demo")), 0) << Err;
  fs::path App = W.Root / "demo" / "bde-orders";
  EXPECT_EQ(Out.rfind("Copied the BDE example project to " + App.string() + "\n", 0), 0u) << Out;
  EXPECT_NE(Out.find("Files processed: 9, changed: 9, warnings: 0"), std::string::npos) << Out;
  EXPECT_NE(Out.find("Replace procedure was performed sucessfully.\n"), std::string::npos) << Out;
  EXPECT_NE(Out.find("vkrmig restore " + (App / "RBackup" / "RExpert.reu").string()),
            std::string::npos)
      << Out;
  // The complete conversion, checked by verify afterwards.
  const size_t Verify = Out.find("\n$ vkrmig verify " + (App / "Orders.dpr").string() + "\n");
  ASSERT_NE(Verify, std::string::npos) << Out;
  // The search starts at the verify command's line, so this message must come from verify's output
  // and not from earlier output.
  EXPECT_NE(Out.find("\nNothing found that would keep the application from building or loading.\n",
                     Verify),
            std::string::npos)
      << Out;
  // Without the backup folder and the log, the converted copy must match the bde-orders-complete
  // fixture. A second demo into the now non-empty folder exits 1.
  EXPECT_EQ(Snapshot(App, {"RBackup", "Wiz_Log.txt"}),
            Snapshot(RunFixtures() / "bde-orders-complete"));
  // The demo never writes into a folder that holds anything.
  EXPECT_EQ(Run("demo " + Q(W.Root / "demo")), 1);
  EXPECT_NE(Err.find("give a new or empty folder"), std::string::npos) << Err;
}

}  // namespace
}  // namespace vkr
