object dmInventory: TdmInventory
  OldCreateOrder = False
  OnCreate = DataModuleCreate
  Left = 320
  Top = 180
  Height = 300
  Width = 420
  object ibDatabase: TIBDatabase
    DatabaseName = 'localhost:C:\Data\INVENTORY.FDB'
    Params.Strings = (
      'user_name=SYSDBA'
      'password=masterkey'
      'lc_ctype=WIN1252')
    LoginPrompt = False
    DefaultTransaction = ibTransaction
    SQLDialect = 3
    Left = 32
    Top = 16
  end
  object ibTransaction: TIBTransaction
    DefaultDatabase = ibDatabase
    Params.Strings = (
      'read_committed'
      'rec_version'
      'nowait')
    Left = 120
    Top = 16
  end
  object dsItems: TIBDataSet
    Database = ibDatabase
    Transaction = ibTransaction
    AfterPost = dsItemsAfterPost
    DeleteSQL.Strings = (
      'delete from ITEMS'
      'where ITEM_ID = :OLD_ITEM_ID')
    InsertSQL.Strings = (
      'insert into ITEMS (ITEM_ID, DESCRIPTION, QTY)'
      'values (:ITEM_ID, :DESCRIPTION, :QTY)')
    RefreshSQL.Strings = (
      'select ITEM_ID, DESCRIPTION, QTY from ITEMS'
      'where ITEM_ID = :ITEM_ID')
    SelectSQL.Strings = (
      'select ITEM_ID, DESCRIPTION, QTY'
      '  from ITEMS'
      ' order by DESCRIPTION')
    ModifySQL.Strings = (
      'update ITEMS set'
      '  DESCRIPTION = :DESCRIPTION,'
      '  QTY = :QTY'
      'where ITEM_ID = :OLD_ITEM_ID')
    Left = 32
    Top = 80
    object dsItemsITEM_ID: TIntegerField
      FieldName = 'ITEM_ID'
      Origin = 'ITEMS.ITEM_ID'
      Required = True
    end
    object dsItemsDESCRIPTION: TIBStringField
      FieldName = 'DESCRIPTION'
      Origin = 'ITEMS.DESCRIPTION'
      Size = 80
    end
    object dsItemsQTY: TIntegerField
      FieldName = 'QTY'
      Origin = 'ITEMS.QTY'
    end
  end
  object srcItems: TDataSource
    DataSet = dsItems
    Left = 120
    Top = 80
  end
  object qryLowStock: TIBQuery
    Database = ibDatabase
    Transaction = ibTransaction
    SQL.Strings = (
      'select ITEM_ID, DESCRIPTION, QTY'
      '  from ITEMS'
      ' where QTY < :LIMIT')
    Left = 208
    Top = 80
    ParamData = <
      item
        DataType = ftInteger
        Name = 'LIMIT'
        ParamType = ptUnknown
      end>
  end
  object sqlAdjust: TIBSQL
    Database = ibDatabase
    SQL.Strings = (
      'update ITEMS set QTY = QTY + :DELTA'
      'where ITEM_ID = :ITEM_ID')
    Transaction = ibTransaction
    Left = 296
    Top = 80
  end
end
