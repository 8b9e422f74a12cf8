// Information queries, server and USB settings, display commands.
#include "api/command_table.h"
#include "commands/device/display.h"
#include "commands/device/information.h"
#include "commands/device/server_settings.h"

namespace tavo {

namespace {

using R = SuccessRule;
using E = SideEffect;

// Every row here uses R::nonzero and leaves out side effect, document role and closing amount, so
// these codes rely on the defaults of CommandRow for them. Asking and reading are separate codes:
// a request row sends, and a later read row fills the caller's record. TAVO_CODE_INFO_READ59
// shares InfoAnswer57 and readInfo57 with code 57, so a change to that record or reader alters
// both codes. The server query, read and set rows all take ServerAddress, while the USB query
// takes no record at all.
const CommandRow kRows[] = {
    {TAVO_CODE_INFO_REQUEST, withRecord<InfoRequest, sendInfoQuery>, R::nonzero},
    {TAVO_CODE_INFO_READ43, withRecord<InfoAnswer43, readInfo43>, R::nonzero},
    {TAVO_CODE_INFO_READ53, withRecord<InfoAnswer53, readInfo53>, R::nonzero},
    {TAVO_CODE_INFO_READ54, withRecord<InfoAnswer54, readInfo54>, R::nonzero},
    {TAVO_CODE_INFO_READ55, withRecord<InfoAnswer55, readInfo55>, R::nonzero},
    {TAVO_CODE_INFO_READ56, withRecord<InfoAnswer56, readInfo56>, R::nonzero},
    {TAVO_CODE_INFO_READ57, withRecord<InfoAnswer57, readInfo57>, R::nonzero},
    {TAVO_CODE_INFO_READ58, withRecord<InfoAnswer58, readInfo58>, R::nonzero},
    {TAVO_CODE_INFO_READ59, withRecord<InfoAnswer57, readInfo57>, R::nonzero},
    {TAVO_CODE_INFO_READ60, withRecord<InfoAnswer60, readInfo60>, R::nonzero},
    {TAVO_CODE_INFO_READ61, withRecord<InfoAnswer61, readInfo61>, R::nonzero},
    {TAVO_CODE_INFO_READ62, withRecord<InfoAnswer62, readInfo62>, R::nonzero},
    {TAVO_CODE_INFO_READ64, withRecord<InfoAnswer64, readInfo64>, R::nonzero},
    {TAVO_CODE_SERVER_REQUEST, withRecord<ServerAddress, queryServer>, R::nonzero},
    {TAVO_CODE_SERVER_READ, withRecord<ServerAddress, readServer>, R::nonzero},
    {TAVO_CODE_USB_SET, withRecord<UsbSettings, setUsb>, R::nonzero},
    {TAVO_CODE_USB_REQUEST, withoutRecord<queryUsb>, R::nonzero},
    {TAVO_CODE_USB_READ, withRecord<UsbSettings, readUsb>, R::nonzero},
    {TAVO_CODE_SERVER_SET, withRecord<ServerAddress, setServer>, R::nonzero},
    {TAVO_CODE_DISPLAY_SIGNAL, withoutRecord<sendDisplaySignal>, R::nonzero},
    {TAVO_CODE_DISPLAY_TEXT, withRecord<DisplayText, sendDisplayText>, R::nonzero},
    {TAVO_CODE_E_QUERY_REQUEST, withRecord<EQuery, sendEQuery>, R::nonzero},
    {TAVO_CODE_E_QUERY_READ, withRecord<EQuery, readEAnswer>, R::nonzero},
    {TAVO_CODE_DISPLAY_TEXT_CHECKSUM, withRecord<DisplayText, sendDisplayTextWithChecksum>,
     R::nonzero},
};

}  // namespace

// The array sits in the unnamed namespace, so the other row files can use the name kRows too;
// other files reach these rows through this constant.
const CommandRows kSettingsCommandRows = rowsOf(kRows);

}  // namespace tavo
