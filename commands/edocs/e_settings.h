#pragma once
// Settings of the printer's electronic functions: the certificate frames
// ("@CERT"), the EMF settings ("@EMF" writes, "?EMF" asks) and the EPNG
// settings ("@EPNG" writes, "?EPNG" asks). The texts go to the printer byte
// for byte, never translated.
//
// Send commands return the bytes written (0 without a transport); readers
// always return 0 and show what they found in the record: no answer, or
// one without its tag, leaves the record as it was.
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// "@CERT number1/number2/number3/text CR", the text always.
int32_t sendCert(OnlineFDev& device, CertRequest& record);

// "flag1;flag2;@EMF text CR" then "value1/" when flag1 is set, "value2"
// when flag2 is set, and a final '/' in every case.
int32_t setEmf(OnlineFDev& device, EmfRecord& record);
// "?EMF"
int32_t requestEmf(OnlineFDev& device);
// The text up to CR (at most 200 characters), then value1 and value2; the
// flags are not filled.
int32_t readEmf(OnlineFDev& device, EmfRecord& record);

// "@EPNG value1/value2/value3/"
int32_t setEpng(OnlineFDev& device, EpngRecord& record);
// "?EPNG"
int32_t requestEpng(OnlineFDev& device);
int32_t readEpng(OnlineFDev& device, EpngRecord& record);

}  // namespace tavo
