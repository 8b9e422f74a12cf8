// The rows of tavo.h's section "Reports and non-fiscal printouts": reports,
// cash movements, short printouts and the "$o" range frames. Every one of
// them is a single request whose result is the bytes written, except the
// reader of the "#P" answer.
#include "commands/command_rows.h"
#include "commands/reports/cash_and_printouts.h"
#include "commands/reports/custom_reports.h"
#include "commands/reports/daily_reports.h"
#include "commands/reports/range_frames.h"

namespace tavo {

namespace {

using R = SuccessRule;
using E = SideEffect;

const CommandRow kRows[] = {
    {TAVO_CODE_DAILY_REPORT, withRecord<DailyReportRequest, dailyReport>, R::nonzero},
    {TAVO_CODE_K_REPORT, withRecord<KReportRequest, sendKReport>, R::nonzero},
    {TAVO_CODE_F_REPORT, withRecord<FReportRequest, sendFReport>, R::nonzero},
    {TAVO_CODE_PERIODIC_REPORT_BY_DATE, withRecord<PeriodicReportRequest, periodicReportByDate>,
     R::nonzero},
    {TAVO_CODE_PERIODIC_REPORT_BY_NUMBER, withRecord<PeriodicReportRequest, periodicReportByNumber>,
     R::nonzero},
    {TAVO_CODE_O_RANGE_BY_TEXT, withRecord<ORangeRequest, sendOByText>, R::nonzero},
    {TAVO_CODE_O_RANGE_BY_NUMBER, withRecord<ORangeRequest, sendOByNumber>, R::nonzero},
    {TAVO_CODE_O3, withoutRecord<sendO3>, R::nonzero},
    {TAVO_CODE_T_REPORT, withRecord<TReportRequest, sendTReport>, R::nonzero},
    {TAVO_CODE_PR_REQUEST, withRecord<PrRequest, sendPrRequest>, R::nonzero},
    {TAVO_CODE_PMR_REQUEST, withRecord<PmrRequest, sendPmrRequest>, R::nonzero},
    {TAVO_CODE_M_REPORT, withRecord<MReportRequest, sendMReport>, R::nonzero},
    {TAVO_CODE_CASH_IN, withRecord<CashMoveRequest, cashIn>, R::nonzero},
    {TAVO_CODE_CASH_OUT, withRecord<CashMoveRequest, cashOut>, R::nonzero},
    {TAVO_CODE_P_FRAME, withRecord<PFrameRequest, sendPFrame>, R::nonzero},
    {TAVO_CODE_Q_FRAME, withRecord<PFrameRequest, sendQFrame>, R::nonzero},
    {TAVO_CODE_P1_FRAME, withoutRecord<sendP1Frame>, R::nonzero},
    {TAVO_CODE_P_ANSWER_READ, withRecord<PAnswer, readPAnswer>, R::nonzero},
};

}  // namespace

const CommandRows kReportCommandRows = rowsOf(kRows);

}  // namespace tavo
