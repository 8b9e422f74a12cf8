// The rows of tavo.h's section "Electronic documents and e-parameters":
// e-parameters, the certificate, EMF and EPNG settings, and the readout of
// records and electronic documents. Most of them are judged by the positive
// rule (at least one byte written); the readers of "?EPAR", "?EMF", "?EPNG",
// "!e" and "?EDB" always succeed and show in the record what they found.
#include "commands/command_rows.h"
#include "commands/edocs/e_params.h"
#include "commands/edocs/e_settings.h"
#include "commands/edocs/readout.h"

namespace tavo {

namespace {

using R = SuccessRule;

const CommandRow kRows[] = {
    {TAVO_CODE_Z100_TEXT, withRecord<ZTextRequest, sendZ100>, R::positive},
    {TAVO_CODE_O10_REQUEST, withRecord<OReadoutRequest, sendO10>, R::nonzero},
    {TAVO_CODE_O11_REQUEST, withRecord<OReadoutRequest, sendO11>, R::nonzero},
    {TAVO_CODE_O12_REQUEST, withoutRecord<sendO12>, R::nonzero},
    {TAVO_CODE_O_ANSWER_READ, withRecord<OReadoutAnswer, readOAnswer>, R::nonzero},
    {TAVO_CODE_EPARAMS_SET, withRecord<EParamRecord, setEParams>, R::positive},
    {TAVO_CODE_EPARAMS_REQUEST, withRecord<EParamRecord, requestEParams>, R::positive},
    {TAVO_CODE_EPARAMS_READ, withRecord<EParamRecord, readEParams>, R::zero},
    {TAVO_CODE_EPARAMS_SET_NUMBERED, withRecord<EParamRecord, setEParamSet>, R::positive},
    {TAVO_CODE_CERT_SEND, withRecord<CertRequest, sendCert>, R::positive},
    {TAVO_CODE_EMF_SET, withRecord<EmfRecord, setEmf>, R::positive},
    {TAVO_CODE_EMF_REQUEST, withoutRecord<requestEmf>, R::positive},
    {TAVO_CODE_EMF_READ, withRecord<EmfRecord, readEmf>, R::zero},
    {TAVO_CODE_EDOC_REQUEST, withRecord<EDocRecord, requestEDoc>, R::positive},
    {TAVO_CODE_EDOC_READ, withRecord<EDocRecord, readEDoc>, R::zero},
    {TAVO_CODE_EDB_REQUEST, withRecord<EdbRecord, requestEdb>, R::positive},
    {TAVO_CODE_EDB_READ, withRecord<EdbRecord, readEdb>, R::zero},
    {TAVO_CODE_EDB_NUMBER, withRecord<EdbRecord, sendEdbNumber>, R::positive},
    {TAVO_CODE_EPNG_SET, withRecord<EpngRecord, setEpng>, R::positive},
    {TAVO_CODE_EPNG_REQUEST, withoutRecord<requestEpng>, R::positive},
    {TAVO_CODE_EPNG_READ, withRecord<EpngRecord, readEpng>, R::zero},
};

}  // namespace

const CommandRows kEDocCommandRows = rowsOf(kRows);

}  // namespace tavo
