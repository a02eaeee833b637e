object dmStock: TdmStock
  OldCreateOrder = False
  Height = 240
  Width = 320
  object IBDatabase1: TIBDatabase
    DatabaseName = 'localhost:/data/stock.fdb'
    Params.Strings = (
      'user_name=SYSDBA'
      'password=master=key'
      'lc_ctype=UTF8')
    LoginPrompt = False
    DefaultTransaction = IBTransaction1
    Left = 24
    Top = 16
  end
  object IBTransaction1: TIBTransaction
    DefaultDatabase = IBDatabase1
    DefaultAction = TACommitRetaining
    Left = 64
    Top = 16
  end
  object IBDataSet1: TIBDataSet
    Database = IBDatabase1
    Transaction = IBTransaction1
    SelectSQL.Strings = (
      'select * from STOCK')
    ModifySQL.Strings = (
      'update STOCK set QTY = :QTY where ID = :OLD_ID')
    Left = 104
    Top = 16
  end
  object IBSQL1: TIBSQL
    Database = IBDatabase1
    ParamCheck = True
    SQL.Strings = (
      'delete from STOCK where QTY = 0')
    Transaction = IBTransaction1
    Left = 144
    Top = 16
  end
end
