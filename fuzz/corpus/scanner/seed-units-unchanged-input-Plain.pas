unit Plain;

interface

uses SysUtils, Classes; { TQueryEx, MyTQuery and 'TQuery' are no class names here }

const S = 'uses DBTables; TQuery';

end.
