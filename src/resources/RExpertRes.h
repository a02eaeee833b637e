/*
 * Holds each user-visible text as an inline constexpr pointer to a string literal, so every file
 * that includes the header shares one definition without a separate source file. Many texts are
 * printf-style formats: their %s and %d placeholders must be supplied in the order they appear and
 * with matching types. For example, ReadBytes in VerifyTree.cpp fills SFailedOpenFile with a file
 * name and the file system's error text. The groups follow the wizard pages, the message and
 * confirmation dialogs, the log, backup and restore, the menu item and the impact scan.
 */
#pragma once
// The user texts of the system, in one place (captions, messages, log entries).
// Every text a user can read is defined here and used by name.

namespace vkr::res {

// --- Wizard dialog, its settings and summary, the Velkora variant ---
inline constexpr const char* SWizardWelcome =
    "Wizard facilitates converting your application to %s. It replaces all standard %s "
    "components to corresponding %s components. You may need to make some changes manually to "
    "compile your application successfully.";
// Takes one %s and two %d values, in that order; a name with 2 and 5 gives "... Migration Wizard -
// Step 2 of 5".
inline constexpr const char* SWizardCaption = "%s Migration Wizard - Step %d of %d";
// This text and the next each take one path, which is placed between the quotes.
inline constexpr const char* SUndoFileNotExist = "Undo file \"%s\" does not exist.";
inline constexpr const char* STargetDirNotExist = "Target directory \"%s\" does not exist.";
inline constexpr const char* SNoUnitsSelected = "At least one unit should be selected.";
inline constexpr const char* SUnitNotFound = "not found";
// Joins an item and a note; for example, "Main.pas" with SUnitNotFound gives "Main.pas (not
// found)".
inline constexpr const char* SItemWithNote = "%s (%s)";
inline constexpr const char* SSelectDirectory = "Select directory";
// Holds pairs of description and mask separated by "|", the usual layout of a file dialog filter;
// there are two entries here.
inline constexpr const char* SUndoFileFilter = "Undo files (*.reu)|*.reu|All files (*.*)|*.*";
// Holds a bare file name whose extension matches the first entry of the filter above.
inline constexpr const char* SUndoFileName = "RExpert.reu";
inline constexpr const char* SDefaultBackupSubDir = "RBackup";
// The summary pieces carry their own layout. Labels such as this one end in a space for the value
// that follows, and value lines end in two newlines, which leaves a blank line between items.
inline constexpr const char* SSummaryMode = "Mode: ";
inline constexpr const char* SSummaryReplace = "Replace %s components\n\n";
inline constexpr const char* SSummaryDest = "Scan destination: ";
inline constexpr const char* SSummaryProject = "Current open project\n\n";
inline constexpr const char* SSummaryFolder = "Folder \"%s\"\n\n";
inline constexpr const char* SSummaryBackupDir = "Backup dir: \"%s\"\n\n";
inline constexpr const char* SSummaryWriteLog = "Write log file\n\n";
inline constexpr const char* SSummaryViewLog = "View log afer replace\n\n";
/// Summary line of the complete conversion.
inline constexpr const char* SSummaryComplete =
    "Also complete uses clauses, descendant forms and connections\n\n";
// Ends in a single newline, unlike the other summary lines, so what follows starts on the next
// line with no blank line between.
inline constexpr const char* SSummaryUnits = "Units list:\n";
inline constexpr const char* SSummaryRestore = "Restore original files from backup\n\n";
inline constexpr const char* SSummaryUndoFile = "Undo file: \"%s\"\n\n";
// Wizard dialog captions.
inline constexpr const char* SStep1Heading1 = "Welcome to Migration Wizard";
// The "Step N" headings number the pages 1 to 5. Steps 2 and 3 each have two headings, one for
// each choice made on the page before: restore or replace, then project or folder.
inline constexpr const char* SStep1Heading2 = "Step 1 - Select mode";
inline constexpr const char* SStep1Note =
    "If any problem occurs during the migration process, you can restore your project from "
    "backup files. However, it is highly recommended to make a reserved copy of your project "
    "before running the migration process.";
inline constexpr const char* SModeReplace = "&Replace BDE components";
inline constexpr const char* SModeReplaceIBX = "Replace &IBX components";
inline constexpr const char* SModeRestore = "R&estore original files from backup";
inline constexpr const char* SStep2RestoreHeading = "Step 2 - Select backup file";
inline constexpr const char* SBackupFileLabel = "&Backup file:";
inline constexpr const char* SRestoreBrowse = "Bro&wse...";
inline constexpr const char* SStep2RestoreNote =
    "Note: Backup file is created while replacing if 'Make backup' option is selected.";
inline constexpr const char* SStep2ReplaceHeading = "Step 2 - Select location of files to search";
inline constexpr const char* SDestProject = "&Current open project";
inline constexpr const char* SDestFolder = "&Disk folder";
inline constexpr const char* SStep2ReplaceNote =
    "Note: Using 'Current open project' option gives more information about files.";
inline constexpr const char* SStep3ProjHeading = "Step 3 - Select units to replace components";
inline constexpr const char* SSelectAll = "Select All";
inline constexpr const char* SDeselectAll = "Deselect All";
inline constexpr const char* SStep3DirHeading = "Step 3 - Select folder to search units";
inline constexpr const char* STargetFolderLabel = "Target &folder:";
inline constexpr const char* SBrowse = "&Browse...";
inline constexpr const char* SIncludeSubDirs = "Include &subfolders";
inline constexpr const char* SStep4Heading = "Step 4 - Set advanced options";
inline constexpr const char* SMakeBackup = "&Make backup";
inline constexpr const char* SBackupFolderLabel = "Backup &folder:";
inline constexpr const char* SWriteLog = "&Write log";
inline constexpr const char* SLogNote =
    "Note: Log file will be placed in project folder or target folder you selected.";
inline constexpr const char* SViewLog = "View log after replace";
inline constexpr const char* SComplete =
    "Also complete uses clauses, descendant forms and connections";
inline constexpr const char* SFinalHeading = "Step 5 - Start units converting";
inline constexpr const char* SFinalNote =
    "If you want to review or change any settings, click Back. Otherwise click Finish to start "
    "replacing.";
inline constexpr const char* SSummaryLabel = "Summary:";
// Button captions shared by the wizard pages; the angle brackets are part of the text.
inline constexpr const char* SBack = "< Back";
inline constexpr const char* SNext = "Next >";
inline constexpr const char* SFinish = "Finish";
inline constexpr const char* SCancel = "Cancel";

// --- Captions of the standard message dialogs ---
inline constexpr const char* SMsgDlgWarning = "Warning";
// Captions only; the message shown under them is a separate text.
inline constexpr const char* SMsgDlgError = "Error";
inline constexpr const char* SMsgDlgInformation = "Information";
inline constexpr const char* SMsgDlgConfirm = "Confirm";

// --- Confirmation dialog ---
inline constexpr const char* SConfirmRestore = "Old files will be restored from backup. Continue?";
inline constexpr const char* SConfirmSave = "Current project will be saved. Continue?";
inline constexpr const char* SNoteFormsHidden = "Project forms will be hidden.";
inline constexpr const char* SNoteProjectClosed = "Current project will be closed.";
inline constexpr const char* SNoteLabel = "Note:";
// The accelerators D, Y and N stay distinct within the confirmation dialog.
inline constexpr const char* SDontAsk = "&Don't ask me this again";
inline constexpr const char* SYes = "&Yes";
inline constexpr const char* SNo = "&No";

// --- Log entries of the file rewriting ---
inline constexpr const char* SNoChanges = "No changes";
// Takes the number of changes as an int; for example, 3 gives "3 change(s)".
inline constexpr const char* SChangesCount = "%d change(s)";
inline constexpr const char* SLogWarning = "Warning: %s";
// Takes the object's name first, then its class name.
inline constexpr const char* SObjectNotConverted =
    "object %s of class %s could not be converted; only its class name was replaced.";

// --- Backup, undo file, restore and the replace run ---
inline constexpr const char* SLogCreatingBackupFolder = "Creating backup folder";
// Two forms of one message: the plain one, and one whose %s appends a detail after the sentence.
inline constexpr const char* SFailedCreateDir = "Failed to create directory.";
inline constexpr const char* SFailedCreateDirNamed = "Failed to create directory. %s";
inline constexpr const char* SNoBackupDir = "No backup folder was given.";
// Holds a name beginning with a dot. SRunLocked puts a lock name in its single %s, and SCannotLock
// adds a reason as its second %s.
inline constexpr const char* SLockFileName = ".vkrmig.lock";
inline constexpr const char* SRunLocked =
    "Another conversion or restore is working here: its lock \"%s\" is held. Nothing was "
    "changed; run again when it has finished.";
inline constexpr const char* SCannotLock = "Cannot lock \"%s\": %s";
inline constexpr const char* SSumsFileName = "RExpert.sum";
// Takes an int; for example, 2 gives "RExpert-2.reu", which has the same extension as
// SUndoFileName.
inline constexpr const char* SRetiredUndoFormat = "RExpert-%d.reu";
// Takes the file count as %d first, then the undo file name.
inline constexpr const char* SLogRetiredBackups =
    "%d file(s) changed since the last run into this backup folder; their earlier backups are "
    "kept with the undo file %s";
// Takes a count and ends in a colon, so a list of names can follow, as with SFilesInUse.
inline constexpr const char* SUnitsNotFound =
    "The project names %d unit(s) that are not on disk; nothing was changed:";
inline constexpr const char* SLogUnitSkipped = "Unit not found, skipped: %s";
/// Log entry of a place the complete conversion leaves to be done by hand.
inline constexpr const char* SLogManualWork = "Manual work: %s";
/// Manual work: an inherited object that keeps its class (object, ancestor class, its form).
inline constexpr const char* SInheritedNotConverted =
    "%s is inherited from %s (%s), whose object is not converted in this run; convert both "
    "together";
/// Manual work: an inherited object whose ancestor class has no form in the run.
inline constexpr const char* SInheritedNoForm =
    "%s is inherited from %s, whose form is not in this run; convert both together";
/// Manual work: an inherited object whose ancestor class is the root of several forms.
inline constexpr const char* SInheritedAmbiguous =
    "%s is inherited from %s, which is the class of more than one form in this run; convert it "
    "by hand";
/// Manual work: an inherited object of a form whose class has no single known ancestor.
inline constexpr const char* SInheritedUndeclared =
    "%s is inherited, but no unit of this run declares a single ancestor of %s; convert both "
    "together";
// Takes one reason text in its %s.
inline constexpr const char* SLogRunFailed = "Replace failed: %s";
// This text and the next are reasons, not full sentences: they are lower case with no final stop,
// suited to a slot such as the second %s of SLogRestoreFailedFile.
inline constexpr const char* SBackupMissing = "its backup \"%s\" is missing";
inline constexpr const char* SUndoNoBackup = "the undo file names no backup for it";
// Takes the undo file name, a line number as int and the offending entry, in that order.
// SUndoBackupOutside takes the same three.
inline constexpr const char* SUndoTargetNotSource =
    "Undo file \"%s\", line %d: \"%s\" is no full name of a unit, project or form file; "
    "nothing was restored (--force on the command line restores it anyway).";
inline constexpr const char* SUndoBackupOutside =
    "Undo file \"%s\", line %d: the backup \"%s\" lies outside the undo file's folder; "
    "nothing was restored (--force on the command line restores it anyway).";
// Takes the file name, then a reason that appears in parentheses.
inline constexpr const char* SLogRestoreFailedFile = "Failed to restore file: %s (%s)";
// Another lower-case reason, which takes the link's name.
inline constexpr const char* SLinkLeadsNowhere = "the link \"%s\" leads to no file";
inline constexpr const char* SLogBackupFile = "Backup file: %s";
// Takes three strings: the source, the backup name and the reason.
inline constexpr const char* SFailedBackupCopy = "Failed to back up \"%s\" to \"%s\": %s";
inline constexpr const char* SUndoFileUnreadable = "Cannot read the undo file \"%s\": %s";
// Takes the undo file name, then the line number as int.
inline constexpr const char* SUndoFileBadLine =
    "The undo file \"%s\" is damaged: line %d pairs no original file with a backup.";
// Takes the full name of the file that cannot be listed.
inline constexpr const char* SUndoNameWithEquals =
    "\"%s\" cannot be listed in the undo file, as its name contains \"=\". Rename it or its "
    "folder, or convert without backups.";
inline constexpr const char* SFailedWriteUndo = "Cannot write the undo file \"%s\": %s";
inline constexpr const char* SSideNameIsLink =
    "\"%s\" is a link; it is neither written through nor removed";
inline constexpr const char* SLogSideFileNotRemoved =
    "Cannot remove \"%s\", left by an interrupted run: %s";
inline constexpr const char* SLogInitUnitList = "Initializing unit list";
inline constexpr const char* SLogAllocTemp = "Allocating temporary folder";
// Takes the folder in which the temporary folder was sought.
inline constexpr const char* SFailedAllocTemp = "Failed to allocate a temporary folder in \"%s\".";
inline constexpr const char* SLogProcessingFile = "Processing file: %s";
// Takes the file name, then an error text that follows the sentence after a space.
inline constexpr const char* SFailedOpenFile = "Cannot open file \"%s\". %s";
inline constexpr const char* SLogTempNotRemoved = "Cannot remove the temporary folder \"%s\".";
// Takes the backup, the original and a reason, in that order.
inline constexpr const char* SLogBackupStillLinked =
    "The backup \"%s\" is still a second name of \"%s\" (copy it before you edit that file): %s";
inline constexpr const char* SLogReplacingOriginals =
    "Replacing original files with changed versions";
inline constexpr const char* SLogFailedReplaceFile = "Failed to replace file: %s (%s)";
// Takes a count as %d and ends in a colon for the list of files after it.
inline constexpr const char* SFilesInUse =
    "%d file(s) are in use by another program; nothing was replaced. Close them and run again:";
inline constexpr const char* SLogRemovingTemp = "Removing temporary folder";
inline constexpr const char* SLogReplaceDone = "Replace procedure was performed sucessfully.";
// Takes the %d count first, then one text for the files.
inline constexpr const char* SLogReplaceIncomplete =
    "Replace procedure was not completed: %d changed file(s) could not replace their "
    "originals: %s";
// Holds a bare file name; SLogNote tells the user it goes in the project or target folder.
inline constexpr const char* SLogName = "Wiz_Log.txt";
// Phase names are short and have no final stop, unlike the log sentences around them.
inline constexpr const char* SPhaseUnits = "Converting units";
inline constexpr const char* SPhaseScanForms = "Reading forms";
inline constexpr const char* SPhaseForms = "Converting forms";
inline constexpr const char* SPhaseReplacing = "Replacing files";
inline constexpr const char* SPhaseReloading = "Reloading units";
inline constexpr const char* SReplaceCancelled = "Replace was cancelled. No file was changed.";
inline constexpr const char* STempDirPrefix = "$DS";

// --- The expert: menu item, identity and result messages ---
inline constexpr const char* SProductName = "Velkora";
// The ampersand marks M as the menu accelerator.
inline constexpr const char* SExpertMenuCaption = "&Migration Wizard";
// These three are pieces of identifiers, not texts for reading. The ID prefix ends in a dot, so
// appending SExpertIDSuffix would give a two-part dotted name.
inline constexpr const char* SExpertItemPrefix = "RExpertItem";
inline constexpr const char* SExpertIDPrefix = "Quarnel.";
inline constexpr const char* SExpertIDSuffix = "MigrationWizard";
// Formatting this text with the word SModeReplace names gives exactly SModeReplace.
inline constexpr const char* SModeReplaceFormat = "&Replace %s components";
// Contains an explicit "\n", so the text shows on two lines.
inline constexpr const char* SCannotStartReplace =
    "Cannot start replace process.\nProject was not saved.";
inline constexpr const char* SReplaceSuccess = "Replace procedure was performed sucessfully.";
inline constexpr const char* SReplaceFailed = "Replace failed.";
inline constexpr const char* SRestoreSuccess = "Files were succefully restored.";
inline constexpr const char* SRestoreFailed = "Failed to restore files.";
// Takes a name, then its reason; for example, "a.pas" and "locked" give "a.pas: locked".
inline constexpr const char* SFileAndReason = "%s: %s";
// Takes the replaced count first, then the total; for example, 3 and 5 give "3 of 5 files were
// replaced; ...".
inline constexpr const char* SReplacedPart =
    "%d of %d files were replaced; use Restore to bring back the originals.";
inline constexpr const char* SUnitsSkipped = "Units not found and skipped:";
// Takes three ints, in this order: the processed, changed and warning counts.
inline constexpr const char* SReplaceCounts = "Files processed: %d, changed: %d, warnings: %d.";
inline constexpr const char* SOpenLog = "Open log";
// Takes the log's file name.
inline constexpr const char* SCannotOpenLog =
    "The log \"%s\" could not be opened: no program to view it could be started.";

// --- The impact scan: advice for what the conversion leaves to the user ---
inline constexpr const char* SScanBdeApi =
    "BDE API call: Velkora has no such function; rewrite it with the connection's methods.";
// None of the scan texts take placeholders; each one is advice shown for a single finding.
inline constexpr const char* SScanBdeUnit =
    "The BDE unit stays in the uses clause; remove it once its calls are rewritten.";
inline constexpr const char* SScanSession =
    "Sessions do not exist in Velkora; move these settings to the TVKRConnection.";
inline constexpr const char* SScanTableMethod =
    "TVKRTable has no such method; use a filtered query or Locate instead.";
inline constexpr const char* SScanEngineErrors =
    "EDBEngineError.Errors has no Velkora counterpart; read the error's message instead.";
inline constexpr const char* SScanBatchMove =
    "A batch move becomes a TQVBatchMove without any check of its properties; review its "
    "source, destination and mode by hand.";
// This text and SScanAliasFolder cover the same dropped DatabaseName. They differ by whether the
// run was of a project, where the alias can be looked up, or of a folder.
inline constexpr const char* SScanAlias =
    "No TDatabase in the project has this alias: the DatabaseName is dropped; set Connection by "
    "hand.";
inline constexpr const char* SScanAliasFolder =
    "A TDatabase has this alias, but a folder conversion does not look it up: the DatabaseName "
    "is dropped; convert the project file instead, or set Connection by hand.";
// Names the command-line switch --skip-missing, like the --force of the undo texts, so these texts
// must change whenever those switch names change.
inline constexpr const char* SScanMissingUnit =
    "The project names this unit but it is not on disk: the conversion stops before changing "
    "anything unless told to skip it (--skip-missing); find the file or remove it from the "
    "project.";
inline constexpr const char* SScanUnparsedObject =
    "The form grammar cannot read this object: only its class name changes; convert its "
    "properties by hand.";
inline constexpr const char* SScanManualWork =
    "The conversion cannot finish this by itself; do it by hand.";
inline constexpr const char* SScanMissingUses =
    "The converted unit would not compile: add the unit to the uses clause.";
inline constexpr const char* SScanSourceClass =
    "The class stays after the conversion: replace it by hand, or check why it was not "
    "converted.";
// Phrased with "would", since these texts describe what the converted files would do.
inline constexpr const char* SScanClassMismatch =
    "The form would not load: its object and the unit's field declaration would name "
    "different classes.";
inline constexpr const char* SScanNoConnection =
    "The dataset would have no connection: set its Connection in the form or in code.";
// Names the {$R} directive, which decides for each form whether any unit loads it.
inline constexpr const char* SScanUnreachedForm =
    "No unit would load this form: name it in a unit's {$R} directive or remove it.";

}  // namespace vkr::res
