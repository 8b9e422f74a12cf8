// Information queries, server and USB settings, display commands.
#include "api/command_table.h"
#include "commands/device/display.h"
#include "commands/device/information.h"
#include "commands/device/server_settings.h"

namespace tavo {

namespace {

using R = SuccessRule;
using E = SideEffect;

const CommandRow kRows[] = {
    {42, withRecord<InfoRequest, sendInfoQuery>, true, R::nonzero, E::none},
    {43, withRecord<InfoAnswer43, readInfo43>, true, R::nonzero, E::none},
    {53, withRecord<InfoAnswer53, readInfo53>, true, R::nonzero, E::none},
    {54, withRecord<InfoAnswer54, readInfo54>, true, R::nonzero, E::none},
    {55, withRecord<InfoAnswer55, readInfo55>, true, R::nonzero, E::none},
    {56, withRecord<InfoAnswer56, readInfo56>, true, R::nonzero, E::none},
    {57, withRecord<InfoAnswer57, readInfo57>, true, R::nonzero, E::none},
    {58, withRecord<InfoAnswer58, readInfo58>, true, R::nonzero, E::none},
    {59, withRecord<InfoAnswer57, readInfo57>, true, R::nonzero, E::none},
    {60, withRecord<InfoAnswer60, readInfo60>, true, R::nonzero, E::none},
    {61, withRecord<InfoAnswer61, readInfo61>, true, R::nonzero, E::none},
    {62, withRecord<InfoAnswer62, readInfo62>, true, R::nonzero, E::none},
    {64, withRecord<InfoAnswer64, readInfo64>, true, R::nonzero, E::none},
    {65, withRecord<ServerAddress, queryServer>, true, R::nonzero, E::none},
    {66, withRecord<ServerAddress, readServer>, true, R::nonzero, E::none},
    {67, withRecord<UsbSettings, setUsb>, true, R::nonzero, E::none},
    {68, withoutRecord<queryUsb>, false, R::nonzero, E::none},
    {69, withRecord<UsbSettings, readUsb>, true, R::nonzero, E::none},
    {81, withRecord<ServerAddress, setServer>, true, R::nonzero, E::none},
    {400, withoutRecord<sendDisplaySignal>, false, R::nonzero, E::none},
    {401, withRecord<DisplayText, sendDisplayText>, true, R::nonzero, E::none},
    {402, withRecord<EQuery, sendEQuery>, true, R::nonzero, E::none},
    {403, withRecord<EQuery, readEAnswer>, true, R::nonzero, E::none},
    {404, withRecord<DisplayText, sendDisplayTextWithChecksum>, true, R::nonzero, E::none},
};

}  // namespace

const CommandRows kSettingsCommandRows = rowsOf(kRows);

}  // namespace tavo
