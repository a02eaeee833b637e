object dmOrders: TdmOrders
  OldCreateOrder = False
  OnCreate = dmOrdersCreate
  Left = 285
  Top = 161
  Height = 376
  Width = 472
  object dbOrders: TDatabase
    AliasName = 'ORDERS'
    DatabaseName = 'OrdersDB'
    LoginPrompt = False
    Params.Strings = (
      'USER NAME=SYSDBA'
      'PASSWORD=masterkey'
      'SQLPASSTHRU MODE=SHARED AUTOCOMMIT')
    SessionName = 'Default'
    Left = 32
    Top = 16
  end
  object qryCustomers: TQuery
    AfterOpen = qryCustomersAfterOpen
    DatabaseName = 'OrdersDB'
    SQL.Strings = (
      'SELECT CUST_NO, NAME, CITY'
      '  FROM CUSTOMERS'
      ' WHERE ACTIVE = 1'
      ' ORDER BY NAME')
    Left = 112
    Top = 16
    object qryCustomersCUST_NO: TIntegerField
      FieldName = 'CUST_NO'
      Required = True
    end
    object qryCustomersNAME: TStringField
      DisplayLabel = 'Customer'
      FieldName = 'NAME'
      Size = 60
    end
    object qryCustomersCITY: TStringField
      FieldName = 'CITY'
      Size = 40
    end
  end
  object dsCustomers: TDataSource
    DataSet = qryCustomers
    Left = 112
    Top = 72
  end
  object qryOrders: TQuery
    BeforePost = qryOrdersBeforePost
    CachedUpdates = True
    DatabaseName = 'OrdersDB'
    DataSource = dsCustomers
    RequestLive = True
    SQL.Strings = (
      'SELECT ORDER_NO, CUST_NO, ORDER_DATE, TOTAL'
      '  FROM ORDERS'
      ' WHERE CUST_NO = :CUST_NO'
      ' ORDER BY ORDER_DATE DESC')
    UpdateObject = updOrders
    Left = 200
    Top = 16
    ParamData = <
      item
        DataType = ftInteger
        Name = 'CUST_NO'
        ParamType = ptUnknown
      end>
    object qryOrdersORDER_NO: TIntegerField
      FieldName = 'ORDER_NO'
    end
    object qryOrdersCUST_NO: TIntegerField
      FieldName = 'CUST_NO'
    end
    object qryOrdersORDER_DATE: TDateTimeField
      FieldName = 'ORDER_DATE'
    end
    object qryOrdersTOTAL: TCurrencyField
      FieldName = 'TOTAL'
    end
  end
  object updOrders: TUpdateSQL
    ModifySQL.Strings = (
      'UPDATE ORDERS SET'
      '  ORDER_DATE = :ORDER_DATE,'
      '  TOTAL = :TOTAL'
      'WHERE ORDER_NO = :OLD_ORDER_NO')
    InsertSQL.Strings = (
      'INSERT INTO ORDERS (ORDER_NO, CUST_NO, ORDER_DATE, TOTAL)'
      'VALUES (:ORDER_NO, :CUST_NO, :ORDER_DATE, :TOTAL)')
    DeleteSQL.Strings = (
      'DELETE FROM ORDERS WHERE ORDER_NO = :OLD_ORDER_NO')
    Left = 200
    Top = 72
  end
  object tblProducts: TTable
    DatabaseName = 'OrdersDB'
    IndexFieldNames = 'PROD_NO'
    TableName = 'PRODUCTS'
    Left = 288
    Top = 16
  end
  object spNextOrderNo: TStoredProc
    DatabaseName = 'OrdersDB'
    StoredProcName = 'NEXT_ORDER_NO'
    Left = 288
    Top = 72
    ParamData = <
      item
        DataType = ftInteger
        Name = 'NEW_NO'
        ParamType = ptOutput
      end>
  end
  object tblArchive: TTable
    DatabaseName = 'OrdersDB'
    TableName = 'ORDERS_ARCHIVE'
    Left = 32
    Top = 136
  end
  object bmArchive: TBatchMove
    Destination = tblArchive
    Mode = batAppend
    Source = qryOrders
    Left = 112
    Top = 136
  end
  object wwqSearch: TwwQuery
    DatabaseName = 'OrdersDB'
    SQL.Strings = (
      'SELECT CUST_NO, NAME FROM CUSTOMERS'
      'WHERE NAME LIKE :PATTERN')
    Left = 200
    Top = 136
    ParamData = <
      item
        DataType = ftString
        Name = 'PATTERN'
        ParamType = ptInput
      end>
  end
end
