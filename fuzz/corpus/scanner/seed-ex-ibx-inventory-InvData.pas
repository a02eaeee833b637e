unit InvData;

interface

uses
  SysUtils, Classes, DB, IBDatabase, IBCustomDataSet, IBQuery, IBSQL;

type
  TdmInventory = class(TDataModule)
    ibDatabase: TIBDatabase;
    ibTransaction: TIBTransaction;
    dsItems: TIBDataSet;
    dsItemsITEM_ID: TIntegerField;
    dsItemsDESCRIPTION: TIBStringField;
    dsItemsQTY: TIntegerField;
    srcItems: TDataSource;
    qryLowStock: TIBQuery;
    sqlAdjust: TIBSQL;
    procedure DataModuleCreate(Sender: TObject);
    procedure dsItemsAfterPost(DataSet: TDataSet);
  public
    procedure AdjustStock(ItemId, Delta: Integer);
  end;

var
  dmInventory: TdmInventory;

implementation

{$R *.dfm}

procedure TdmInventory.DataModuleCreate(Sender: TObject);
begin
  ibDatabase.Connected := True;
  ibTransaction.StartTransaction;
  dsItems.Open;
end;

procedure TdmInventory.dsItemsAfterPost(DataSet: TDataSet);
begin
  ibTransaction.CommitRetaining;
end;

procedure TdmInventory.AdjustStock(ItemId, Delta: Integer);
begin
  sqlAdjust.ParamByName('ITEM_ID').AsInteger := ItemId;
  sqlAdjust.ParamByName('DELTA').AsInteger := Delta;
  sqlAdjust.ExecQuery;
  ibTransaction.CommitRetaining;
  dsItems.Refresh;
end;

end.
