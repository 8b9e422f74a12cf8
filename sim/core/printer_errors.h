#pragma once
// The printer error numbers the virtual printer reports, picked from the
// numbers the library translates into messages.

namespace tavo_sim::errors {

constexpr int kParameterCount = 3;        // "Błąd ilości parametrów"
constexpr int kParameter = 4;             // "Błąd parametru"
constexpr int kItemName = 16;             // "Błąd nazwy towaru"
constexpr int kItemQuantity = 17;         // "Błąd ilosci towaru"
constexpr int kItemRate = 18;             // "Błąd stawki PTU towaru"
constexpr int kItemPrice = 19;            // "Błąd ceny towaru"
constexpr int kItemValue = 20;            // "Błąd wartosci towaru"
constexpr int kTransactionModeOff = 21;   // "Wylaczony tryb transakcji": no open document
constexpr int kTotalOrDiscount = 27;      // "Błąd kwoty SUMA lub OBNIZKA"
constexpr int kNoReceiptToClose = 29;     // "Brak paragonu do zakonczenia"
constexpr int kReceiptAlreadyOpen = 1002; // "Paragon juz rozpoczety"
constexpr int kForbiddenInThisMode = 1031;  // "Rozkaz zakazany w tym trybie"
constexpr int kTransmission = 1032;       // "Błąd transmisji": checksum missing or wrong

}  // namespace tavo_sim::errors
