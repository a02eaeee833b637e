unit ToolData;

interface

uses
  SysUtils, Classes, DB, DBTables;

type
  TdmTools = class(TDataModule)
    dbTools: TDatabase;
  end;

var
  dmTools: TdmTools;

implementation

{$R *.dfm}

end.
