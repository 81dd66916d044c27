/*
 * Builds the fixed list of translatable properties from two tables and compares a registry's
 * registrations against that list. kProperties gives one section, ID and target per property.
 * kGrids gives each grid block's section, first ID and grid name, and build expands each row into
 * one property per entry of TranslationList::gridBlockProperties, with consecutive IDs and targets
 * formed as grid name, dot, property. all builds the list on first use and hands out the same list
 * afterwards. differences checks the requested sections both ways: listed properties that are
 * missing or differ in target, then registered entries that no listed property matches.
 */
#include "i18n/TranslatableProperties.h"

#include "i18n/TranslationList.h"
#include "i18n/TranslationRegistry.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One row of either table, placed by section and ID. In kProperties the target is the full
// property path; in kGrids the id is the first ID of an 18-ID block and the target is only the
// grid name, which build extends per block member.
struct Listed
{
    // The tables point at UTF-16 string literals, which have static storage, so both tables can
    // stay constexpr; build copies each literal into a QString.
    const char16_t *section;
    // Matched exactly against registry IDs, while sections are matched ignoring letter case.
    int id;
    const char16_t *target;
};

// Single properties; grid blocks follow in kGrids.
constexpr Listed kProperties[] = {
    {u"FormGSM", 1, u"Caption"},
    {u"FormGSM", 2, u"BtnPlay.Hint"},
    {u"FormGSM", 3, u"BtnPlay.Caption"},
    {u"FormGSM", 4, u"BtnExit.Hint"},
    {u"FormGSM", 5, u"BtnExit.Caption"},
    {u"FormGSM", 6, u"BtnInformation.Hint"},
    {u"FormGSM", 7, u"BtnInformation.Caption"},
    {u"FormGSM", 8, u"BtnUtilities.Hint"},
    {u"FormGSM", 9, u"BtnUtilities.Caption"},
    {u"FormGSM", 10, u"BtnChangeOptions.Hint"},
    {u"FormGSM", 11, u"BtnChangeOptions.Caption"},
    {u"FormGSM", 12, u"BtnPost.Hint"},
    {u"FormGSM", 13, u"BtnPost.Caption"},
    {u"FormGSM", 14, u"BtnLogView.Hint"},
    {u"FormGSM", 15, u"BtnLogView.Caption"},
    {u"FormGSM", 16, u"COMStatusPane.Hint"},
    {u"FormGSM", 17, u"COMStatusPane.Caption"},
    {u"FormGSM", 18, u"RzVersionInfoStatus1.FieldLabel"},
    {u"FormGSM", 20, u"lblGSMStatus.Caption"},
    {u"FormGSM", 22, u"lblLast.Caption"},
    {u"FormGSM", 23, u"lblComTrouble.Caption"},
    {u"FormGSM", 42, u"lblBattStatus.Caption"},
    {u"FormGSM", 43, u"GSMPort.TraceName"},
    {u"FormGSM", 44, u"GSMPort.LogName"},
    {u"FormGSM", 53, u"btnLanguage.Caption"},
    {u"FormGSM", 54, u"BtnBattery.Hint"},
    {u"FormGSM", 55, u"BtnBattery.Caption"},

    {u"AdminForm", 1, u"Caption"},
    {u"AdminForm", 3, u"TraceMemo.Lines"},
    {u"AdminForm", 4, u"lblLast.Caption"},
    {u"AdminForm", 5, u"lblNext.Caption"},
    {u"AdminForm", 6, u"RzGroupBox1.Caption"},
    {u"AdminForm", 7, u"lblGSMExist.Caption"},
    {u"AdminForm", 8, u"lblMediaLost.Caption"},
    {u"AdminForm", 9, u"lblGSMTrouble.Caption"},
    {u"AdminForm", 10, u"lblSIMTrouble.Caption"},
    {u"AdminForm", 11, u"lblPINFail.Caption"},
    {u"AdminForm", 12, u"lblRegisterted.Caption"},
    {u"AdminForm", 13, u"RzGroupBox2.Caption"},
    {u"AdminForm", 14, u"RzBitBtn1.Caption"},
    {u"AdminForm", 19, u"lblStrYes.Caption"},
    {u"AdminForm", 20, u"lblstrComTroubleNo.Caption"},
    {u"AdminForm", 21, u"lblstrNo.Caption"},
    {u"AdminForm", 22, u"lblstrReady.Caption"},
    {u"AdminForm", 23, u"lblstrTimeToTest.Caption"},
    {u"AdminForm", 24, u"lblstrComTroubleYes.Caption"},
    {u"AdminForm", 25, u"lblstrDissconnect.Caption"},
    {u"AdminForm", 26, u"lblstrConnect.Caption"},
    {u"AdminForm", 27, u"lblstrBattTroubleYes.Caption"},
    {u"AdminForm", 28, u"lblstrBattTroubleNo.Caption"},
    {u"AdminForm", 29, u"lblstrPhone1.Caption"},
    {u"AdminForm", 30, u"lblstrNotInit.Caption"},
    {u"AdminForm", 31, u"lblstrNom.Caption"},
    {u"AdminForm", 32, u"lblstrName.Caption"},
    {u"AdminForm", 33, u"lblstrNotReadyMissing.Caption"},
    {u"AdminForm", 34, u"lblstrPort.Caption"},
    {u"AdminForm", 35, u"lblstrBattery.Caption"},
    {u"AdminForm", 36, u"lblstrStatus.Caption"},
    {u"AdminForm", 38, u"lblstrNotFound.Caption"},
    {u"AdminForm", 40, u"lblstrTest.Caption"},
    {u"AdminForm", 42, u"lblstrTestGo.Caption"},
    {u"AdminForm", 43, u"lblstrDays.Caption"},
    {u"AdminForm", 44, u"lblstrGSMStatusFail.Caption"},
    {u"AdminForm", 45, u"lblstrGSMStatusOk.Caption"},
    {u"AdminForm", 46, u"lblstrDay.Caption"},
    {u"AdminForm", 47, u"lblRegFail.Caption"},
    {u"AdminForm", 48, u"lblstrClockWrong.Caption"},
    {u"AdminForm", 60, u"lblstrMqttUnreachable.Caption"},
    {u"AdminForm", 61, u"lblstrMqttTls.Caption"},
    {u"AdminForm", 62, u"lblstrMqttLogin.Caption"},
    {u"AdminForm", 63, u"lblstrMqttRefused.Caption"},
    {u"AdminForm", 64, u"lblstrMqttClosed.Caption"},
    {u"AdminForm", 65, u"lblstrMqttSlow.Caption"},
    {u"AdminForm", 66, u"lblstrMqttSiteBad.Caption"},
    {u"AdminForm", 67, u"lblstrMqttPrefixBad.Caption"},
    {u"AdminForm", 68, u"lblstrMqttHostMissing.Caption"},
    {u"AdminForm", 70, u"lblstrAlertTestFailed.Caption"},
    {u"AdminForm", 71, u"lblstrAlertLowBattery.Caption"},
    {u"AdminForm", 72, u"lblstrAlertBatteryRestored.Caption"},
    {u"AdminForm", 73, u"lblstrAlertLinkLost.Caption"},
    {u"AdminForm", 74, u"lblstrAlertLinkBack.Caption"},
    {u"AdminForm", 75, u"lblstrAlertConsoleError.Caption"},
    {u"AdminForm", 76, u"lblstrAlertDigest.Caption"},
    {u"AdminForm", 77, u"lblstrAlertTest.Caption"},
    {u"AdminForm", 78, u"lblstrAlertStart.Caption"},
    {u"AdminForm", 79, u"lblstrAlertEnd.Caption"},
    {u"AdminForm", 80, u"lblstrAlertTested.Caption"},
    {u"AdminForm", 81, u"lblstrAlertPassed.Caption"},
    {u"AdminForm", 82, u"lblstrAlertFailed.Caption"},
    {u"AdminForm", 83, u"lblstrAlertNoAnswer.Caption"},
    {u"AdminForm", 84, u"lblstrAlertGoneFor.Caption"},
    {u"AdminForm", 85, u"lblstrAlertMore.Caption"},
    {u"AdminForm", 86, u"lblstrAlertNoProblems.Caption"},
    {u"AdminForm", 87, u"lblstrAlertTestBody.Caption"},
    {u"AdminForm", 88, u"lblstrSmtpConnect.Caption"},
    {u"AdminForm", 89, u"lblstrSmtpTls.Caption"},
    {u"AdminForm", 90, u"lblstrSmtpAuth.Caption"},
    {u"AdminForm", 91, u"lblstrSmtpRecipient.Caption"},
    {u"AdminForm", 92, u"lblstrSmtpTimeout.Caption"},
    {u"AdminForm", 93, u"lblstrSmtpBadReply.Caption"},
    {u"AdminForm", 94, u"lblstrSmtpFailed.Caption"},
    {u"AdminForm", 95, u"lblstrSmtpAccepted.Caption"},
    {u"AdminForm", 96, u"lblstrAlertOverdue.Caption"},
    {u"AdminForm", 97, u"lblstrAlertBadSetting.Caption"},
    {u"AdminForm", 98, u"lblstrSecretShared.Caption"},
    {u"AdminForm", 99, u"lblstrSecretFailed.Caption"},
    {u"AdminForm", 100, u"lblstrAlertOutboxFailed.Caption"},
    {u"AdminForm", 110, u"lblstrAskYes.Caption"},
    {u"AdminForm", 111, u"lblstrAskNo.Caption"},
    {u"AdminForm", 112, u"lblstrTestStop.Caption"},
    {u"AdminForm", 113, u"lblstrTestStopAsk.Caption"},
    {u"AdminForm", 114, u"lblstrTestCounts.Caption"},
    {u"AdminForm", 115, u"lblstrTestWait.Caption"},
    {u"AdminForm", 116, u"lblstrTestDone.Caption"},
    {u"AdminForm", 117, u"lblstrTestStopped.Caption"},
    {u"AdminForm", 118, u"lblstrTestSummary.Caption"},
    {u"AdminForm", 119, u"lblstrTestFailedList.Caption"},
    {u"AdminForm", 120, u"lblstrClose.Caption"},
    {u"AdminForm", 121, u"lblstrChoosePort.Caption"},
    {u"AdminForm", 122, u"lblstrPortSerial.Caption"},
    {u"AdminForm", 123, u"lblstrPortLink.Caption"},
    {u"AdminForm", 124, u"lblstrPortSimulator.Caption"},
    {u"AdminForm", 125, u"lblstrDeleteAsk.Caption"},
    {u"AdminForm", 130, u"lblstrSearchName.Caption"},
    {u"AdminForm", 131, u"lblstrSearchInfo.Caption"},
    {u"AdminForm", 132, u"lblstrGridInfo.Caption"},
    {u"AdminForm", 133, u"lblstrProblemsGrid.Caption"},
    {u"AdminForm", 134, u"lblstrBackupDays.Caption"},
    {u"AdminForm", 135, u"lblstrSupervisionTime.Caption"},
    {u"AdminForm", 136, u"lblstrPortRefresh.Caption"},
    {u"AdminForm", 137, u"lblstrMoreCommands.Caption"},
    {u"AdminForm", 138, u"lblstrCancel.Caption"},
    {u"AdminForm", 170, u"lblstrMqttPage.Caption"},
    {u"AdminForm", 171, u"lblstrMqttEnabled.Caption"},
    {u"AdminForm", 172, u"lblstrMqttHost.Caption"},
    {u"AdminForm", 173, u"lblstrMqttPort.Caption"},
    {u"AdminForm", 174, u"lblstrMqttUseTls.Caption"},
    {u"AdminForm", 175, u"lblstrMqttCaFile.Caption"},
    {u"AdminForm", 176, u"lblstrMqttUser.Caption"},
    {u"AdminForm", 177, u"lblstrMqttPassword.Caption"},
    {u"AdminForm", 178, u"lblstrMqttClientId.Caption"},
    {u"AdminForm", 179, u"lblstrMqttPrefix.Caption"},
    {u"AdminForm", 180, u"lblstrMqttSite.Caption"},
    {u"AdminForm", 181, u"lblstrMqttHomeAssistant.Caption"},
    {u"AdminForm", 182, u"lblstrMqttTest.Caption"},
    {u"AdminForm", 183, u"lblstrMqttOk.Caption"},
    {u"AdminForm", 184, u"lblstrMqttCancel.Caption"},
    {u"AdminForm", 185, u"lblstrMqttUnchanged.Caption"},
    {u"AdminForm", 186, u"lblstrMqttReached.Caption"},
    {u"AdminForm", 150, u"lblstrCannotOpen.Caption"},
    {u"AdminForm", 151, u"lblstrCannotCreate.Caption"},
    {u"AdminForm", 152, u"lblstrCannotWrite.Caption"},
    {u"AdminForm", 153, u"lblstrUnableToWrite.Caption"},
    {u"AdminForm", 154, u"lblstrStreamRead.Caption"},
    {u"AdminForm", 155, u"lblstrStreamFormat.Caption"},
    {u"AdminForm", 156, u"lblstrNoProperty.Caption"},
    {u"AdminForm", 157, u"lblstrPropertyValue.Caption"},
    {u"AdminForm", 158, u"lblstrListIndex.Caption"},
    {u"AdminForm", 159, u"lblstrNotInteger.Caption"},
    {u"AdminForm", 160, u"lblstrErrorReading.Caption"},
    {u"AdminForm", 161, u"lblstrFileEmpty.Caption"},
    {u"AdminForm", 162, u"lblstrOsDenied.Caption"},
    {u"AdminForm", 163, u"lblstrOsDiskFull.Caption"},
    {u"AdminForm", 164, u"lblstrOsTooLarge.Caption"},
    {u"AdminForm", 165, u"lblstrOsReadOnly.Caption"},
    {u"AdminForm", 166, u"lblstrOsNotFound.Caption"},
    {u"AdminForm", 167, u"lblstrOsNotFolder.Caption"},
    {u"AdminForm", 168, u"lblstrOsIsFolder.Caption"},
    {u"AdminForm", 169, u"lblstrOsTooManyOpen.Caption"},
    {u"AdminForm", 190, u"lblstrOsDevice.Caption"},
    {u"AdminForm", 191, u"lblstrDamagedKept.Caption"},
    {u"AdminForm", 192, u"lblstrDamagedNotKept.Caption"},
    {u"AdminForm", 193, u"lblstrSettingsUnreadable.Caption"},
    {u"AdminForm", 194, u"lblstrLanguageTooLarge.Caption"},
    {u"AdminForm", 195, u"lblstrRestoredNone.Caption"},
    {u"AdminForm", 196, u"lblstrInvalidInput.Caption"},
    {u"AdminForm", 197, u"lblstrTableTooLarge.Caption"},
    {u"AdminForm", 198, u"lblstrUnknownError.Caption"},
    {u"AdminForm", 199, u"lblstrNotAnArchive.Caption"},
    {u"AdminForm", 200, u"lblstrEntryRefused.Caption"},
    {u"AdminForm", 201, u"lblstrEntryLeadsOut.Caption"},
    {u"AdminForm", 202, u"lblstrEntrySymlink.Caption"},
    {u"AdminForm", 203, u"lblstrEntryRepeated.Caption"},
    {u"AdminForm", 204, u"lblstrEntryNotTable.Caption"},
    {u"AdminForm", 205, u"lblstrEntryTooLarge.Caption"},
    {u"AdminForm", 206, u"lblstrEntryCutShort.Caption"},
    {u"AdminForm", 207, u"lblstrJournalNotOpen.Caption"},
    {u"AdminForm", 208, u"lblstrJournalUnreadable.Caption"},
    {u"AdminForm", 209, u"lblstrJournalMarksApart.Caption"},
    {u"AdminForm", 210, u"lblstrJournalEntriesApart.Caption"},
    {u"AdminForm", 211, u"lblstrJournalEntriesTaken.Caption"},
    {u"AdminForm", 212, u"lblstrJournalDamaged.Caption"},
    {u"AdminForm", 213, u"lblstrJournalNotKept.Caption"},
    {u"AdminForm", 214, u"lblstrJournalKept.Caption"},
    {u"AdminForm", 215, u"lblstrTranslationsFailed.Caption"},
    {u"AdminForm", 216, u"lblstrTranslationsLine.Caption"},
    {u"AdminForm", 217, u"lblstrLineTooLong.Caption"},
    {u"AdminForm", 218, u"lblstrTooManySections.Caption"},
    {u"AdminForm", 219, u"lblstrTooManyEntries.Caption"},
    {u"AdminForm", 220, u"lblstrBadConstantName.Caption"},
    {u"AdminForm", 221, u"lblstrRepeatedConstant.Caption"},
    {u"AdminForm", 222, u"lblstrRepeatedTranslationId.Caption"},
    {u"AdminForm", 223, u"lblstrNoSecretFolder.Caption"},
    {u"AdminForm", 224, u"lblstrSecretCutShort.Caption"},
    {u"AdminForm", 225, u"lblstrSecretTooLong.Caption"},
    {u"AdminForm", 226, u"lblstrBadSecretAccount.Caption"},
    {u"AdminForm", 227, u"lblstrLostPortGone.Caption"},
    {u"AdminForm", 228, u"lblstrLostNeverThere.Caption"},
    {u"AdminForm", 229, u"lblstrLostNotReady.Caption"},
    {u"AdminForm", 230, u"lblstrPortDialout.Caption"},
    {u"AdminForm", 231, u"lblstrPortNoAccess.Caption"},
    {u"AdminForm", 240, u"lblstrRestoreFinished.Caption"},
    {u"AdminForm", 241, u"lblstrRestoreDiscarded.Caption"},
    {u"AdminForm", 242, u"lblstrCellTooLarge.Caption"},
    {u"AdminForm", 243, u"lblstrContactTooLarge.Caption"},
    {u"AdminForm", 244, u"lblstrBrokenEscape.Caption"},
    {u"AdminForm", 245, u"lblstrLanguageFaults.Caption"},
    {u"AdminForm", 250, u"lblstrFollowUpOutOfOrder.Caption"},
    {u"AdminForm", 251, u"lblstrFollowUpNoFault.Caption"},
    {u"AdminForm", 252, u"lblstrFollowUpNoDevice.Caption"},
    {u"AdminForm", 253, u"lblstrFollowUpAlreadyOpen.Caption"},
    {u"AdminForm", 254, u"lblstrFollowUpNotOpen.Caption"},
    {u"AdminForm", 255, u"lblstrFollowUpClosed.Caption"},
    {u"AdminForm", 256, u"lblstrFollowUpNoName.Caption"},
    {u"AdminForm", 257, u"lblstrFollowUpNoText.Caption"},
    {u"AdminForm", 258, u"lblstrFollowUpBeforeOpening.Caption"},
    {u"AdminForm", 259, u"lblstrFollowUpCannotSupersede.Caption"},
    {u"AdminForm", 260, u"lblstrFollowUpNotFile.Caption"},
    {u"AdminForm", 261, u"lblstrFollowUpVersion.Caption"},
    {u"AdminForm", 262, u"lblstrFollowUpOversized.Caption"},
    {u"AdminForm", 263, u"lblstrFollowUpDamaged.Caption"},
    {u"AdminForm", 264, u"lblstrFollowUpBrokenRule.Caption"},
    {u"AdminForm", 265, u"lblstrFollowUpNotWritten.Caption"},
    {u"AdminForm", 266, u"lblstrFollowUpTornTail.Caption"},
    {u"AdminForm", 267, u"lblstrFollowUpLoadFailed.Caption"},
    {u"AdminForm", 270, u"lblstrExitAsk.Caption"},
    {u"AdminForm", 271, u"lblstrTestFailKinds.Caption"},
    {u"AdminForm", 272, u"lblstrTestFault.Caption"},
    {u"AdminForm", 273, u"lblstrTestNoAnswer.Caption"},
    {u"AdminForm", 274, u"lblstrTestUntestedList.Caption"},

    {u"SettingsForm", 1, u"Caption"},
    {u"SettingsForm", 2, u"lBackupDay.Caption"},
    {u"SettingsForm", 3, u"lSupervision.Caption"},
    {u"SettingsForm", 4, u"RzLabel1.Caption"},
    {u"SettingsForm", 5, u"cbBackup.Caption"},
    {u"SettingsForm", 6, u"RestoreBtn.Caption"},
    {u"SettingsForm", 7, u"BackupBtn.Caption"},
    {u"SettingsForm", 8, u"bImport.Caption"},
    {u"SettingsForm", 9, u"edSupervision.Hint"},
    {u"SettingsForm", 10, u"cbSupervision.Caption"},
    {u"SettingsForm", 11, u"BtnOK1.Hint"},
    {u"SettingsForm", 12, u"BtnOK1.Caption"},
    {u"SettingsForm", 13, u"BtnCancel1.Hint"},
    {u"SettingsForm", 14, u"BtnCancel1.Caption"},
    {u"SettingsForm", 15, u"ImportDBDialog.Filter"},
    {u"SettingsForm", 16, u"lSite.Caption"},
    {u"SettingsForm", 17, u"btnAlerts.Caption"},
    {u"AlertsForm", 1, u"Caption"},
    {u"AlertsForm", 2, u"cbEnabled.Caption"},
    {u"AlertsForm", 3, u"lHost.Caption"},
    {u"AlertsForm", 4, u"lPort.Caption"},
    {u"AlertsForm", 5, u"lSecurity.Caption"},
    {u"AlertsForm", 6, u"lCaFile.Caption"},
    {u"AlertsForm", 7, u"lUser.Caption"},
    {u"AlertsForm", 8, u"lPassword.Caption"},
    {u"AlertsForm", 9, u"lFrom.Caption"},
    {u"AlertsForm", 10, u"lTo.Caption"},
    {u"AlertsForm", 11, u"lLinkLost.Caption"},
    {u"AlertsForm", 12, u"lDigestHour.Caption"},
    {u"AlertsForm", 13, u"cbDigest.Caption"},
    {u"AlertsForm", 14, u"btnTest.Caption"},
    {u"AlertsForm", 15, u"BtnOK.Caption"},
    {u"AlertsForm", 16, u"BtnCancel.Caption"},
    {u"AlertsForm", 17, u"edPassword.Placeholder"},
    {u"AlertsForm", 18, u"cbSecurity.Items0"},
    {u"AlertsForm", 19, u"cbSecurity.Items1"},
    {u"AlertsForm", 20, u"cbSecurity.Items2"},

    {u"InfoForm", 1, u"Caption"},
    {u"InfoForm", 4, u"RzLabel1.Caption"},
    {u"InfoForm", 5, u"lblModemVersion.Caption"},
    {u"InfoForm", 6, u"lblGSMVersion.Caption"},

    {u"ClientsForm", 1, u"Caption"},
    {u"ClientsForm", 20, u"BtnDeleteRecord.Hint"},
    {u"ClientsForm", 21, u"BtnDeleteRecord.Caption"},
    {u"ClientsForm", 23, u"JvLabel1.Caption"},
    {u"ClientsForm", 24, u"JvLabel2.Caption"},
    {u"ClientsForm", 25, u"bRegister.Caption"},
    {u"ClientsForm", 26, u"RzBitBtn1.Caption"},
    {u"ClientsForm", 27, u"ActProgress.Caption"},
    {u"ClientsForm", 28, u"JvProgressDialog2.Caption"},
    {u"ClientsForm", 29, u"lblNameFail.Caption"},
    {u"ClientsForm", 30, u"lblPhoneFail.Caption"},
    {u"ClientsForm", 31, u"lblPhoneExists.Caption"},
    {u"ClientsForm", 32, u"lblPortNotOpen.Caption"},

    {u"DevGridForm", 1, u"Caption"},

    {u"LogForm", 1, u"Caption"},
    {u"LogForm", 20, u"BtnReport.Caption"},
    {u"LogForm", 21, u"lblstrReport.Caption"},
    {u"LogForm", 22, u"lblstrReportFrom.Caption"},
    {u"LogForm", 23, u"lblstrReportTo.Caption"},
    {u"LogForm", 24, u"lblstrReportFile.Caption"},
    {u"LogForm", 25, u"lblstrReportBrowse.Caption"},
    {u"LogForm", 26, u"lblstrReportDone.Caption"},

    {u"BattForm", 1, u"Caption"},
    {u"BattForm", 20, u"N2.Caption"},

    {u"ArchiveForm", 1, u"Caption"},
    {u"ArchiveForm", 2, u"ArchiveGrid.Hint"},
    {u"ArchiveForm", 21, u"JvBitBtn1.Caption"},
};

// Each row takes as many consecutive IDs as gridBlockProperties has entries, 18, starting at its
// own ID. ProblemsGrid under FormGSM takes IDs 24 to 41, which is why the FormGSM single
// properties jump from 23 to 42; ClientsGrid takes 2 to 19, below the single ID 20, and
// ArchiveGrid takes 3 to 20, between the single IDs 2 and 21. A single property placed inside one
// of these ranges would share an ID with a grid property, and differences would report one of the
// two as registered under another target.
constexpr Listed kGrids[] = {
    {u"FormGSM", 24, u"ProblemsGrid"},     {u"ClientsForm", 2, u"ClientsGrid"},
    {u"DevGridForm", 2, u"DevicesGrid"},   {u"LogForm", 2, u"LogGrid"},
    {u"BattForm", 2, u"BattProblemsGrid"}, {u"ArchiveForm", 3, u"ArchiveGrid"},
};

// Single properties come first in table order, then each grid block in kGrids order with its
// members in gridBlockProperties order. differences matches by section and ID, not by position.
QList<TranslatableProperties::Property> build()
{
    QList<TranslatableProperties::Property> out;
    // No length is passed, so fromUtf16 reads each literal up to its terminating null.
    for (const Listed &p : kProperties)
        out.append({QString::fromUtf16(p.section), p.id, QString::fromUtf16(p.target)});
    for (const Listed &g : kGrids) {
        // The same static array on every pass; its size fixes how many IDs each block uses.
        const auto &properties = TranslationList::gridBlockProperties();
        for (int i = 0; i < int(properties.size()); ++i) {
            // ID and target of block member i. With ArchiveGrid at 3 and i = 2 the ID is 5 and the
            // target is ArchiveGrid.FilterDropDown.TextUnChecked.
            out.append({QString::fromUtf16(g.section), g.id + i,
                        QString::fromUtf16(g.target) + u'.' + properties[i]});
        }
    }
    // The list holds the single rows plus 18 properties per grid row.
    return out;
}

} // namespace

const QList<TranslatableProperties::Property> &TranslatableProperties::all()
{
    // The function-local static is built on the first call; the language makes concurrent first
    // callers wait for that one initialisation, and every later call returns the same list by
    // reference.
    static const QList<Property> kAll = build();
    return kAll;
}

// Each line names a place as section/ID and is one of three kinds: not registered, registered as
// another target, or not listed. An empty result means the registry and the table agree for every
// given section. A section the registry lacks yields a not registered line for each of its listed
// properties and no not listed lines.
QStringList TranslatableProperties::differences(const TranslationRegistry &registry,
                                                const QStringList &sections)
{
    QStringList out;
    // Formats a place, for example AdminForm and 5 as AdminForm/5. The first two kinds use the
    // table's spelling of the section, the not listed kind uses the registry's.
    const auto place = [](const QString &section, int id) {
        return section + u'/' + QString::number(id);
    };
    // A section named twice in sections is compared twice, and its lines appear twice.
    for (const QString &section : sections) {
        // Null when the registry has no list for this section; both passes below allow for that.
        const TranslationList *list = registry.find(section);
        // First pass: the whole table is scanned for each section, so the cost grows with the
        // number of sections times the table size.
        for (const Property &p : all()) {
            // Letter case is ignored, so a requested section spelled adminform still selects the
            // AdminForm rows.
            if (p.section.compare(section, Qt::CaseInsensitive) != 0)
                continue;
            // Without a list, every listed property of the section counts as not registered.
            const TranslationList::Entry *e = list ? list->entry(p.id) : nullptr;
            // The target comparison is exact and case-sensitive, so a registered target that
            // differs from the listed one only in letter case is still reported.
            if (!e)
                out.append(place(p.section, p.id) + u" not registered: "_s + p.target);
            else if (e->target != p.target)
                out.append(place(p.section, p.id) + u" registered as "_s + e->target +
                           u", listed as "_s + p.target);
        }
        // A missing list has no entries that could be reported as not listed.
        if (!list)
            continue;
        // Second pass: every registered entry must match a listed property of this section by ID.
        // Its target was already compared in the first pass whenever such a property exists.
        for (const TranslationList::Entry &e : list->entries()) {
            // Linear search over the whole table for each entry. Both iterators come from the same
            // cached list that all() returns, so they belong to one container and the calls
            // rebuild nothing.
            const bool listed = std::any_of(all().cbegin(), all().cend(), [&](const Property &p) {
                return p.id == e.id && p.section.compare(section, Qt::CaseInsensitive) == 0;
            });
            // Reported under the registry's spelling of the section, together with the target it
            // was registered with.
            if (!listed)
                out.append(place(list->section(), e.id) + u" not listed: "_s + e.target);
        }
    }
    // Lines come section by section, with each section's first-pass lines before its not listed
    // lines.
    return out;
}
