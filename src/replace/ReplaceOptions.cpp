/*
 * Builds the options of a replace run for one component family and moves seven of them to and from
 * one section of a settings store. Each read passes the field's current value as the default, so a
 * missing entry leaves that field unchanged.
 */
#include "replace/ReplaceOptions.h"

#include "platform/RegIniFile.h"

namespace vkr {

TReplaceOptions::TReplaceOptions(std::string Name) : Name(std::move(Name)) {}

std::string TReplaceOptions::Title() const {
  return Name + " Migration Wizard";
}

void TReplaceOptions::Load(TRegIniFile& Reg, const std::string& Section) {
  // Masking with 0xFF keeps a stored number within the byte-sized Dest, so a stored 257 reads as 1
  // (sdFolder).
  Dest = static_cast<std::uint8_t>(Reg.ReadInteger(Section, "Dest", Dest) & 0xFF);
  Directory = Reg.ReadString(Section, "Directory", Directory);
  IncludeSubDirs = Reg.ReadBool(Section, "IncludeSubDirs", IncludeSubDirs);
  MakeBackup = Reg.ReadBool(Section, "MakeBackup", MakeBackup);
  WriteLog = Reg.ReadBool(Section, "WriteLog", WriteLog);
  ViewLog = Reg.ReadBool(Section, "ViewLog", ViewLog);
  CompleteConversion = Reg.ReadBool(Section, "CompleteConversion", CompleteConversion);
}

void TReplaceOptions::Save(TRegIniFile& Reg, const std::string& Section) const {
  Reg.WriteInteger(Section, "Dest", Dest);
  Reg.WriteString(Section, "Directory", Directory);
  Reg.WriteBool(Section, "IncludeSubDirs", IncludeSubDirs);
  Reg.WriteBool(Section, "MakeBackup", MakeBackup);
  Reg.WriteBool(Section, "WriteLog", WriteLog);
  Reg.WriteBool(Section, "ViewLog", ViewLog);
  Reg.WriteBool(Section, "CompleteConversion", CompleteConversion);
}

}  // namespace vkr
