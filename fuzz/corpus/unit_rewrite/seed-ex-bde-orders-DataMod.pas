unit DataMod;

interface

uses
  SysUtils, Classes, DB, DBTables, Wwquery;

type
  TdmOrders = class(TDataModule)
    dbOrders: TDatabase;
    qryCustomers: TQuery;
    qryCustomersCUST_NO: TIntegerField;
    qryCustomersNAME: TStringField;
    qryCustomersCITY: TStringField;
    dsCustomers: TDataSource;
    qryOrders: TQuery;
    qryOrdersORDER_NO: TIntegerField;
    qryOrdersCUST_NO: TIntegerField;
    qryOrdersORDER_DATE: TDateTimeField;
    qryOrdersTOTAL: TCurrencyField;
    updOrders: TUpdateSQL;
    tblProducts: TTable;
    spNextOrderNo: TStoredProc;
    bmArchive: TBatchMove;
    tblArchive: TTable;
    wwqSearch: TwwQuery;
    procedure dmOrdersCreate(Sender: TObject);
    procedure qryCustomersAfterOpen(DataSet: TDataSet);
    procedure qryOrdersBeforePost(DataSet: TDataSet);
  private
    FOpenCount: Integer;
  public
    function NextOrderNo: Integer;
    procedure ArchiveOrders;
    function FindCustomers(const Pattern: string): Integer;
  end;

var
  dmOrders: TdmOrders;

implementation

{$R *.dfm}

procedure TdmOrders.dmOrdersCreate(Sender: TObject);
begin
  { The alias is set up by the installer; TDatabase holds the login. }
  dbOrders.Connected := True;
  qryCustomers.Open;
  qryOrders.Open;
end;

procedure TdmOrders.qryCustomersAfterOpen(DataSet: TDataSet);
begin
  Inc(FOpenCount);
end;

procedure TdmOrders.qryOrdersBeforePost(DataSet: TDataSet);
begin
  if qryOrdersORDER_NO.IsNull then
    qryOrdersORDER_NO.AsInteger := NextOrderNo;
end;

function TdmOrders.NextOrderNo: Integer;
begin
  spNextOrderNo.ExecProc;
  Result := spNextOrderNo.ParamByName('NEW_NO').AsInteger;
end;

procedure TdmOrders.ArchiveOrders;
var
  Db: TDatabase;
begin
  Db := dbOrders;
  Db.StartTransaction;
  try
    bmArchive.Execute;
    Db.Commit;
  except
    on E: EDBEngineError do
    begin
      Db.Rollback;
      raise Exception.CreateFmt('Archiving failed: %s', [E.Message]);
    end;
  end;
end;

function TdmOrders.FindCustomers(const Pattern: string): Integer;
begin
  wwqSearch.Close;
  wwqSearch.ParamByName('PATTERN').AsString := Pattern + '%';
  wwqSearch.Open;
  Result := wwqSearch.RecordCount;
end;

end.
