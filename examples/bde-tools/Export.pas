unit Export;

interface

uses
  SysUtils, Classes, Controls, Forms, StdCtrls, DB, DBTables;

type
  TfrmExport = class(TForm)
    btnExport: TButton;
    qryExport: TQuery;
    tblExportLog: TTable;
    procedure btnExportClick(Sender: TObject);
  end;

var
  frmExport: TfrmExport;

implementation

uses ToolData;

{$R *.dfm}

procedure TfrmExport.btnExportClick(Sender: TObject);
begin
  qryExport.Open;
  tblExportLog.Open;
  tblExportLog.AppendRecord([Now, qryExport.RecordCount]);
end;

end.
