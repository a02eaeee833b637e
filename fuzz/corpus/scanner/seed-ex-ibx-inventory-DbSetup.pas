unit DbSetup;

{ Creates the inventory tables on a fresh database. }

interface

uses
  SysUtils, Classes, IBDatabase, IBScript;

procedure CreateSchema(Db: TIBDatabase);

implementation

procedure CreateSchema(Db: TIBDatabase);
var
  Tr: TIBTransaction;
  Script: TIBScript;
begin
  Tr := TIBTransaction.Create(nil);
  Script := TIBScript.Create(nil);
  try
    Tr.DefaultDatabase := Db;
    Script.Database := Db;
    Script.Transaction := Tr;
    Script.Script.Add('create table ITEMS (ITEM_ID integer not null primary key,');
    Script.Script.Add('  DESCRIPTION varchar(80), QTY integer default 0);');
    Script.Script.Add('create table REORDER_RULES (ITEM_ID integer, REORDER_QTY integer);');
    Script.ExecuteScript;
    Tr.Commit;
  finally
    Script.Free;
    Tr.Free;
  end;
end;

end.
