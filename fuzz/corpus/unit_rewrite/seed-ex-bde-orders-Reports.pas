unit Reports;

interface

uses
  SysUtils, Classes, Controls, Forms, StdCtrls, DB, DBTables;

type
  TfrmReports = class(TForm)
    qryMonthly: TQuery;
    tblRegions: TTable;
    lbMonths: TListBox;
    procedure FormCreate(Sender: TObject);
  public
    class procedure Execute;
  end;

implementation

{$R *.DFM}

class procedure TfrmReports.Execute;
begin
  with TfrmReports.Create(Application) do
  try
    ShowModal;
  finally
    Release;
  end;
end;

procedure TfrmReports.FormCreate(Sender: TObject);
begin
  qryMonthly.Open;
  while not qryMonthly.Eof do
  begin
    lbMonths.Items.Add(Format('%s: %m', [qryMonthly.FieldByName('MONTH_NAME').AsString,
      qryMonthly.FieldByName('TOTAL').AsCurrency]));
    qryMonthly.Next;
  end;
end;

end.
