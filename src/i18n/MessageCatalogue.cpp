/*
 * Holds the built-in message texts as a list of holders, each keyed by section and ID, with a name
 * for lookup, its current text and its built-in text. The constructor copies the static table in.
 * registerHolders hands each holder to the registry list for its section, with a callback that
 * routes a translated value back through setText. text() reads by name while setText and
 * restoreBuiltIn write, all under one mutex. Every write that changes something emits textsChanged
 * after the mutex is released.
 */
#include "i18n/MessageCatalogue.h"

#include "i18n/TranslationRegistry.h"

#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// One row of the static table: raw UTF-16 literals, turned into QStrings only when the catalogue
// is constructed.
struct BuiltInHolder
{
    // The window section the holder belongs to; find() compares it without regard to letter case.
    const char16_t *section;
    // The translation ID within that section. The same number occurs in different sections, for
    // example 29 is both an AdminForm and a ClientsForm row, so only section and ID together pick
    // one holder, whatever the row order.
    int id;
    // The lookup name used by text(); registerHolders appends ".Caption" to it for the registry.
    const char16_t *name;
    // The built-in text, kept exactly as written, including leading or trailing blanks such as the
    // one before "не е намерен" and the %1, %s or %d placeholders that callers fill in.
    const char16_t *text;
};

// Built-in (Bulgarian) texts, blanks exactly as the windows were designed with them.
constexpr BuiltInHolder kBuiltIn[] = {
    {u"AdminForm", 19, u"lblStrYes", u"да"},
    {u"AdminForm", 20, u"lblstrComTroubleNo", u"Статус комуникация - няма проблеми"},
    {u"AdminForm", 21, u"lblstrNo", u"не"},
    {u"AdminForm", 22, u"lblstrReady", u"Готовност"},
    {u"AdminForm", 23, u"lblstrTimeToTest", u"Време до тест : "},
    {u"AdminForm", 24, u"lblstrComTroubleYes", u"Статус комуникация - устройства с проблеми"},
    {u"AdminForm", 25, u"lblstrDissconnect", u"Прекъсв&ане"},
    {u"AdminForm", 26, u"lblstrConnect", u"&Връзка"},
    {u"AdminForm", 27, u"lblstrBattTroubleYes", u"Статус батерия - проблеми"},
    {u"AdminForm", 28, u"lblstrBattTroubleNo", u"Статус батерия - няма проблеми"},
    {u"AdminForm", 29, u"lblstrPhone1", u"Телефон"},
    {u"AdminForm", 30, u"lblstrNotInit", u"Неинициализиран"},
    {u"AdminForm", 31, u"lblstrNom", u"Ном."},
    {u"AdminForm", 32, u"lblstrName", u"Име"},
    {u"AdminForm", 33, u"lblstrNotReadyMissing", u"Грешен или зает комуникационен канал!"},
    {u"AdminForm", 34, u"lblstrPort", u"Порт COM"},
    {u"AdminForm", 35, u"lblstrBattery", u"Батерия"},
    {u"AdminForm", 36, u"lblstrStatus", u"Статус"},
    {u"AdminForm", 38, u"lblstrNotFound", u" не е намерен! Изберете порт!"},
    {u"AdminForm", 40, u"lblstrTest", u"Тест : "},
    {u"AdminForm", 42, u"lblstrTestGo", u"Тест...."},
    {u"AdminForm", 43, u"lblstrDays", u"дена"},
    {u"AdminForm", 44, u"lblstrGSMStatusFail", u"Статус : GSM модул не е готов!"},
    {u"AdminForm", 45, u"lblstrGSMStatusOk", u"Статус : GSM модул функционира!"},
    {u"AdminForm", 46, u"lblstrDay", u"ден"},
    {u"AdminForm", 47, u"lblRegFail", u"Неуспешна регистрация!"},
    {u"AdminForm", 48, u"lblstrClockWrong",
     u"Часовникът на компютъра е грешен или е бил грешен: периодичният тест е насрочен отново."},
    {u"AdminForm", 60, u"lblstrMqttUnreachable", u"MQTT брокерът не може да бъде достигнат: "},
    {u"AdminForm", 61, u"lblstrMqttTls",
     u"MQTT брокерът не прие TLS връзката (сертификат, удостоверител или порт без TLS): "},
    {u"AdminForm", 62, u"lblstrMqttLogin", u"MQTT брокерът отказа потребителя или паролата: "},
    {u"AdminForm", 63, u"lblstrMqttRefused", u"MQTT брокерът отказа връзката: "},
    {u"AdminForm", 64, u"lblstrMqttClosed", u"MQTT брокерът затвори връзката: "},
    {u"AdminForm", 65, u"lblstrMqttSlow", u"MQTT брокерът не отговаря навреме: "},
    {u"AdminForm", 66, u"lblstrMqttSiteBad",
     u"Името на обекта за MQTT не може да съдържа +, #, / или управляващи знаци (до 80 знака)."},
    {u"AdminForm", 67, u"lblstrMqttPrefixBad",
     u"Префиксът за MQTT не може да съдържа +, #, празни нива или управляващи знаци."},
    {u"AdminForm", 68, u"lblstrMqttHostMissing", u"Въведете адреса на MQTT брокера."},
    {u"AdminForm", 70, u"lblstrAlertTestFailed", u"Неуспешни устройства при периодичен тест"},
    {u"AdminForm", 71, u"lblstrAlertLowBattery", u"Ниско батерийно захранване"},
    {u"AdminForm", 72, u"lblstrAlertBatteryRestored", u"Възстановено батерийно захранване"},
    {u"AdminForm", 73, u"lblstrAlertLinkLost", u"Няма връзка с GSM модула"},
    {u"AdminForm", 74, u"lblstrAlertLinkBack", u"Връзката с GSM модула е възстановена"},
    {u"AdminForm", 75, u"lblstrAlertConsoleError", u"Грешка в конзолата"},
    {u"AdminForm", 76, u"lblstrAlertDigest", u"Дневен отчет"},
    {u"AdminForm", 77, u"lblstrAlertTest", u"Пробно съобщение"},
    {u"AdminForm", 78, u"lblstrAlertStart", u"Начало"},
    {u"AdminForm", 79, u"lblstrAlertEnd", u"Край"},
    {u"AdminForm", 80, u"lblstrAlertTested", u"Тествани"},
    {u"AdminForm", 81, u"lblstrAlertPassed", u"Успешни"},
    {u"AdminForm", 82, u"lblstrAlertFailed", u"Неуспешни"},
    {u"AdminForm", 83, u"lblstrAlertNoAnswer", u"не отговори или отговори с повреда"},
    {u"AdminForm", 84, u"lblstrAlertGoneFor", u"Без връзка (минути)"},
    {u"AdminForm", 85, u"lblstrAlertMore", u"Още"},
    {u"AdminForm", 86, u"lblstrAlertNoProblems", u"Няма открити проблеми"},
    {u"AdminForm", 87, u"lblstrAlertTestBody", u"Проба на известията по е-поща от конзолата."},
    {u"AdminForm", 88, u"lblstrSmtpConnect", u"Няма връзка с пощенския сървър"},
    {u"AdminForm", 89, u"lblstrSmtpTls",
     u"Неуспешна защитена връзка с пощенския сървър (TLS или сертификат)"},
    {u"AdminForm", 90, u"lblstrSmtpAuth", u"Пощенският сървър отказа потребителя или паролата"},
    {u"AdminForm", 91, u"lblstrSmtpRecipient", u"Пощенският сървър отказа получател или подател"},
    {u"AdminForm", 92, u"lblstrSmtpTimeout", u"Пощенският сървър не отговори навреме"},
    {u"AdminForm", 93, u"lblstrSmtpBadReply", u"Неразбираем отговор от пощенския сървър"},
    {u"AdminForm", 94, u"lblstrSmtpFailed", u"Известието не е изпратено"},
    {u"AdminForm", 95, u"lblstrSmtpAccepted", u"Пощенският сървър прие съобщението"},
    {u"AdminForm", 96, u"lblstrAlertOverdue", u"Известие не е доставено повече от 24 часа"},
    {u"AdminForm", 97, u"lblstrAlertBadSetting", u"Невалидна настройка за известия"},
    {u"AdminForm", 98, u"lblstrSecretShared",
     u"Файлът с паролата може да се чете от други потребители; направете го достъпен само за "
     u"собственика (chmod 600)"},
    {u"AdminForm", 99, u"lblstrSecretFailed", u"Паролата не може да бъде прочетена или записана"},
    {u"AdminForm", 100, u"lblstrAlertOutboxFailed",
     u"Известието не може да бъде записано в изходящата кутия"},
    // The operator's questions and the periodic test window.
    {u"AdminForm", 110, u"lblstrAskYes", u"&Да"},
    {u"AdminForm", 111, u"lblstrAskNo", u"&Не"},
    {u"AdminForm", 112, u"lblstrTestStop", u"&Прекъсни"},
    {u"AdminForm", 113, u"lblstrTestStopAsk",
     u"Прекъсване на теста? Непроверените устройства остават непроверени до следващия тест."},
    {u"AdminForm", 114, u"lblstrTestCounts", u"Успешни: %1   Неуспешни: %2"},
    {u"AdminForm", 115, u"lblstrTestWait", u"Чакане на отговор: %1 с"},
    {u"AdminForm", 116, u"lblstrTestDone", u"Тестът завърши."},
    {u"AdminForm", 117, u"lblstrTestStopped", u"Тестът е прекъснат."},
    {u"AdminForm", 118, u"lblstrTestSummary", u"Тествани: %1   Успешни: %2   Неуспешни: %3"},
    {u"AdminForm", 119, u"lblstrTestFailedList", u"Неуспешни устройства:"},
    {u"AdminForm", 120, u"lblstrClose", u"&Затвори"},
    {u"AdminForm", 121, u"lblstrChoosePort", u"Изберете порт от Натсройки"},
    {u"AdminForm", 122, u"lblstrPortSerial", u"сериен порт"},
    {u"AdminForm", 123, u"lblstrPortLink", u"връзка"},
    {u"AdminForm", 124, u"lblstrPortSimulator", u"връзка към симулатор"},
    {u"ClientsForm", 29, u"lblNameFail", u"Името не може да бъде празно!"},
    {u"ClientsForm", 30, u"lblPhoneFail", u"Невалиден телефонен номер!"},
    {u"ClientsForm", 31, u"lblPhoneExists", u"Телефонният номер съществува!"},
    {u"ClientsForm", 32, u"lblPortNotOpen", u"Няма връзка с модема!"},
    {u"AdminForm", 125, u"lblstrDeleteAsk",
     u"Изтриване на клиента „%1“, телефон %2? Лампата му излиза от наблюдение."},
    {u"AdminForm", 270, u"lblstrExitAsk", u"Наблюдението на лампите ще спре. Изход?"},
    {u"AdminForm", 271, u"lblstrTestFailKinds", u"С повреда: %1   Без отговор: %2"},
    {u"AdminForm", 272, u"lblstrTestFault", u"отговори с повреда"},
    {u"AdminForm", 273, u"lblstrTestNoAnswer", u"не отговори"},
    {u"AdminForm", 274, u"lblstrTestUntestedList", u"Нетествани устройства:"},
    // What assistive tools call the controls without a caption of their own.
    {u"AdminForm", 130, u"lblstrSearchName", u"Търсене"},
    {u"AdminForm", 131, u"lblstrSearchInfo",
     u"Текст за търсене в таблицата; Enter намира следващия"},
    {u"AdminForm", 132, u"lblstrGridInfo", u"Стрелките местят реда; Tab излиза от таблицата"},
    {u"AdminForm", 133, u"lblstrProblemsGrid", u"Устройства с проблем в комуникацията"},
    {u"AdminForm", 134, u"lblstrBackupDays", u"Дни между архивите"},
    {u"AdminForm", 135, u"lblstrSupervisionTime", u"Период на супервизиране в секунди"},
    {u"AdminForm", 136, u"lblstrPortRefresh", u"Обнови списъка с портове"},
    {u"AdminForm", 137, u"lblstrMoreCommands", u"Още команди"},
    {u"AdminForm", 138, u"lblstrCancel", u"&Отказ"},
    // The broker's page of the settings window.
    {u"AdminForm", 170, u"lblstrMqttPage", u"MQTT &брокер"},
    {u"AdminForm", 171, u"lblstrMqttEnabled", u"Пу&бликуване към MQTT брокер"},
    {u"AdminForm", 172, u"lblstrMqttHost", u"Брокер"},
    {u"AdminForm", 173, u"lblstrMqttPort", u"Порт"},
    {u"AdminForm", 174, u"lblstrMqttUseTls", u"&Защитена връзка (TLS)"},
    {u"AdminForm", 175, u"lblstrMqttCaFile", u"Файл на удостоверителя (CA)"},
    {u"AdminForm", 176, u"lblstrMqttUser", u"Потребител"},
    {u"AdminForm", 177, u"lblstrMqttPassword", u"Парола"},
    {u"AdminForm", 178, u"lblstrMqttClientId", u"Идентификатор на клиента"},
    {u"AdminForm", 179, u"lblstrMqttPrefix", u"Префикс на темите"},
    {u"AdminForm", 180, u"lblstrMqttSite", u"Обект в темите"},
    {u"AdminForm", 181, u"lblstrMqttHomeAssistant", u"Откриване от &Home Assistant"},
    {u"AdminForm", 182, u"lblstrMqttTest", u"&Проверка"},
    {u"AdminForm", 183, u"lblstrMqttOk", u"Пот&върди"},
    {u"AdminForm", 184, u"lblstrMqttCancel", u"&Откажи"},
    {u"AdminForm", 185, u"lblstrMqttUnchanged", u"(непроменена)"},
    {u"AdminForm", 186, u"lblstrMqttReached", u"MQTT брокерът прие връзката: "},
    // The file layer's messages; "%s" and "%d" are filled in order.
    {u"AdminForm", 150, u"lblstrCannotOpen", u"Файлът „%s“ не може да бъде отворен. %s"},
    {u"AdminForm", 151, u"lblstrCannotCreate", u"Файлът „%s“ не може да бъде създаден. %s"},
    {u"AdminForm", 152, u"lblstrCannotWrite", u"Във файла „%s“ не може да се записва. %s"},
    {u"AdminForm", 153, u"lblstrUnableToWrite", u"Не може да се запише в %s"},
    {u"AdminForm", 154, u"lblstrStreamRead", u"Грешка при четене на файла"},
    {u"AdminForm", 155, u"lblstrStreamFormat", u"Невалиден формат на файла"},
    {u"AdminForm", 156, u"lblstrNoProperty", u"Свойството %s не съществува"},
    {u"AdminForm", 157, u"lblstrPropertyValue", u"Невалидна стойност на свойство"},
    {u"AdminForm", 158, u"lblstrListIndex", u"Индексът е извън границите на списъка (%d)"},
    {u"AdminForm", 159, u"lblstrNotInteger", u"„%s“ не е цяло число"},
    {u"AdminForm", 160, u"lblstrErrorReading", u"Грешка при четене на %s%s%s: %s"},
    {u"AdminForm", 161, u"lblstrFileEmpty", u"Файлът е празен"},
    // Why the system refused a file, for the common causes.
    {u"AdminForm", 162, u"lblstrOsDenied", u"Достъпът е забранен"},
    {u"AdminForm", 163, u"lblstrOsDiskFull", u"Няма свободно място на диска"},
    {u"AdminForm", 164, u"lblstrOsTooLarge", u"Файлът е твърде голям"},
    {u"AdminForm", 165, u"lblstrOsReadOnly", u"Файловата система е само за четене"},
    {u"AdminForm", 166, u"lblstrOsNotFound", u"Няма такъв файл или папка"},
    {u"AdminForm", 167, u"lblstrOsNotFolder", u"Част от пътя не е папка"},
    {u"AdminForm", 168, u"lblstrOsIsFolder", u"Това е папка, а не файл"},
    {u"AdminForm", 169, u"lblstrOsTooManyOpen", u"Твърде много отворени файлове"},
    {u"AdminForm", 190, u"lblstrOsDevice", u"Входно-изходна грешка на диска"},
    {u"AdminForm", 191, u"lblstrDamagedKept",
     u"%s\n„%s“ не може да бъде зареден; запазен е като „%s“."},
    {u"AdminForm", 192, u"lblstrDamagedNotKept",
     u"%s\n„%s“ не може да бъде зареден, нито запазен настрана (%s); няма да бъде записван "
     u"до следващото стартиране на програмата."},
    {u"AdminForm", 193, u"lblstrSettingsUnreadable",
     u"Файлът е нечетим или твърде голям (над %d MiB); настройките започват от това, което "
     u"може да бъде прочетено от него."},
    {u"AdminForm", 194, u"lblstrLanguageTooLarge", u"Файлът е твърде голям."},
    {u"AdminForm", 195, u"lblstrRestoredNone",
     u"„%s“ не съдържа нито един от %s; нищо не е "
     u"възстановено."},
    {u"AdminForm", 196, u"lblstrInvalidInput",
     u"Невалидна стойност. Натиснете Esc, за да откажете промените"},
    {u"AdminForm", 197, u"lblstrTableTooLarge",
     u"Таблицата е твърде голяма за запис (%d колони, %d реда)"},
    {u"AdminForm", 198, u"lblstrUnknownError", u"Неизвестна грешка"},
    {u"AdminForm", 199, u"lblstrNotAnArchive", u"%s: файлът не е ZIP архив или е повреден"},
    // Why a restore refused an entry of the archive.
    {u"AdminForm", 200, u"lblstrEntryRefused", u"Записът „%s“ от архива е отказан: %s"},
    {u"AdminForm", 201, u"lblstrEntryLeadsOut", u"името му води извън папката"},
    {u"AdminForm", 202, u"lblstrEntrySymlink", u"той е символна връзка"},
    {u"AdminForm", 203, u"lblstrEntryRepeated", u"втори запис за %s"},
    {u"AdminForm", 204, u"lblstrEntryNotTable", u"не е файл с таблица (%s)"},
    {u"AdminForm", 205, u"lblstrEntryTooLarge", u"по-голям е от %d MiB"},
    {u"AdminForm", 206, u"lblstrEntryCutShort",
     u"не може да бъде прочетен изцяло (повреден е или е непълен)"},
    // The journals kept beside the Device table and the Event log.
    {u"AdminForm", 207, u"lblstrJournalNotOpen", u"Журналът не е отворен."},
    {u"AdminForm", 208, u"lblstrJournalUnreadable", u"„%s“ не може да бъде прочетен (%s)."},
    {u"AdminForm", 209, u"lblstrJournalMarksApart",
     u"„%s“ не е продължение на „%s“; отметките за батерии в него (%s) не са в таблицата на "
     u"устройствата."},
    {u"AdminForm", 210, u"lblstrJournalEntriesApart",
     u"„%s“ не е продължение на „%s“; записите в него (%s) не са в дневника."},
    {u"AdminForm", 211, u"lblstrJournalEntriesTaken", u"Записите (%s) от „%s“ са в дневника."},
    {u"AdminForm", 212, u"lblstrJournalDamaged", u"Пропуснати са повредени записи (%s) от „%s“."},
    {u"AdminForm", 213, u"lblstrJournalNotKept",
     u" Той не може да бъде запазен настрана (%s) и няма да бъде записван до следващото "
     u"стартиране на програмата."},
    {u"AdminForm", 214, u"lblstrJournalKept", u" Запазен е като „%s“."},
    // A language file that cannot be loaded: the line and what is wrong with it.
    {u"AdminForm", 215, u"lblstrTranslationsFailed", u"Зареждането на преводите е неуспешно."},
    {u"AdminForm", 216, u"lblstrTranslationsLine", u"Ред %d: %s"},
    {u"AdminForm", 217, u"lblstrLineTooLong", u"Редът е твърде дълъг (над %d знака)"},
    {u"AdminForm", 218, u"lblstrTooManySections", u"Твърде много раздели (над %d)"},
    {u"AdminForm", 219, u"lblstrTooManyEntries", u"Твърде много записи (над %d)"},
    {u"AdminForm", 220, u"lblstrBadConstantName", u"Невалидно име на константа (%s)"},
    {u"AdminForm", 221, u"lblstrRepeatedConstant", u"Повторено име на константа (%s)"},
    {u"AdminForm", 222, u"lblstrRepeatedTranslationId",
     u"Повторен идентификатор на превод на свойство (%d)"},
    // Why the secret store could not read or write a password.
    {u"AdminForm", 223, u"lblstrNoSecretFolder", u"Няма папка за паролите"},
    {u"AdminForm", 224, u"lblstrSecretCutShort", u"Файлът е прочетен непълно"},
    {u"AdminForm", 225, u"lblstrSecretTooLong", u"Паролата е твърде дълга"},
    {u"AdminForm", 226, u"lblstrBadSecretAccount", u"Невалидно име на акаунт"},
    {u"AdminForm", 227, u"lblstrLostPortGone", u"контролерът изчезна от порта си"},
    {u"AdminForm", 228, u"lblstrLostNeverThere",
     u"контролерът не е свързван от стартирането на конзолата"},
    {u"AdminForm", 229, u"lblstrLostNotReady", u"контролерът е свързан, но GSM модулът не е готов"},
    {u"AdminForm", 230, u"lblstrPortDialout",
     u"Нямате право да отворите „%s“: потребителят трябва да е в група dialout (sudo adduser $USER "
     u"dialout, след това излезте и влезте отново)."},
    {u"AdminForm", 231, u"lblstrPortNoAccess", u"няма достъп"},
    {u"AdminForm", 240, u"lblstrRestoreFinished",
     u"Възстановяването от „%s“ беше прекъснато; сега е довършено: %s са от архива."},
    {u"AdminForm", 241, u"lblstrRestoreDiscarded",
     u"Възстановяване беше прекъснато, преди да замени файл; то е отхвърлено и файловете са "
     u"каквито бяха."},
    {u"AdminForm", 242, u"lblstrCellTooLarge",
     u"Ред %d, поле %d съдържа повече от %d KiB; нищо не е внесено."},
    {u"AdminForm", 243, u"lblstrContactTooLarge",
     u"Ред %d, колона „%s“ от контактите съдържа повече от %d KiB; нищо не е внесено."},
    {u"AdminForm", 244, u"lblstrBrokenEscape",
     u"неправилна екранираща последователност (%s), показана както е написана"},
    {u"AdminForm", 245, u"lblstrLanguageFaults",
     u"Някои текстове от „%s“ са показани както са написани:\n%s"},
    // The follow-up book: its rules and its file.
    {u"AdminForm", 250, u"lblstrFollowUpOutOfOrder", u"Запис %s стои на мястото на запис %s."},
    {u"AdminForm", 251, u"lblstrFollowUpNoFault", u"Запис %s не сочи неизправност (%s)."},
    {u"AdminForm", 252, u"lblstrFollowUpNoDevice",
     u"Запис %s открива неизправност без устройство."},
    {u"AdminForm", 253, u"lblstrFollowUpAlreadyOpen",
     u"Запис %s открива неизправност, която вече е открита като %s."},
    {u"AdminForm", 254, u"lblstrFollowUpNotOpen",
     u"Неизправност %s не е открита: не може да бъде потвърдена."},
    {u"AdminForm", 255, u"lblstrFollowUpClosed", u"Неизправност %s е затворена."},
    {u"AdminForm", 256, u"lblstrFollowUpNoName", u"Липсва име."},
    {u"AdminForm", 257, u"lblstrFollowUpNoText", u"Липсва текст."},
    {u"AdminForm", 258, u"lblstrFollowUpBeforeOpening",
     u"Датата е преди откриването на неизправността."},
    {u"AdminForm", 259, u"lblstrFollowUpCannotSupersede",
     u"Запис %s не може да бъде поправен със запис %s."},
    {u"AdminForm", 260, u"lblstrFollowUpNotFile", u"Не е файл за проследяване."},
    {u"AdminForm", 261, u"lblstrFollowUpVersion", u"Във формат %s е; програмата чете формат %s."},
    {u"AdminForm", 262, u"lblstrFollowUpOversized", u"Запис %s (байт %s) е по-дълъг от %s байта."},
    {u"AdminForm", 263, u"lblstrFollowUpDamaged", u"Запис %s (байт %s) е повреден."},
    {u"AdminForm", 264, u"lblstrFollowUpBrokenRule", u"Запис %s: %s"},
    {u"AdminForm", 265, u"lblstrFollowUpNotWritten",
     u" Записите за проследяване от тази работа не се записват в него."},
    {u"AdminForm", 266, u"lblstrFollowUpTornTail",
     u"Последният запис на „%s“ е прекъснат и е пропуснат; файлът е запазен като „%s“."},
    {u"AdminForm", 267, u"lblstrFollowUpLoadFailed", u"„%s“: %s"},
};

} // namespace

// Builds one holder per table row, in table order. The current text and the built-in copy start
// equal, so nothing differs from the built-in texts until setText changes a current text.
MessageCatalogue::MessageCatalogue(QObject *parent)
    : QObject(parent)
{
    // std::size gives the row count at compile time, so the list is allocated once.
    m_holders.reserve(std::size(kBuiltIn));
    for (const BuiltInHolder &h : kBuiltIn) {
        // fromUtf16 reads each literal up to its terminating zero.
        const QString text = QString::fromUtf16(h.text);
        // The same text fills both the current and the built-in slot of the holder.
        m_holders.append(
            {QString::fromUtf16(h.section), h.id, QString::fromUtf16(h.name), text, text});
    }
}

// Returns the current text of the first holder whose name equals holderName exactly, letter case
// included. An unknown name gives an empty text, which looks the same as an empty translation.
QString MessageCatalogue::text(QStringView holderName) const
{
    // The lock is held for the whole scan, so the text is read while no writer holds the lock.
    const QMutexLocker lock(&m_textLock);
    // A linear scan in table order, so if two holders ever shared a name, the earlier row would
    // win.
    for (const Holder &h : m_holders) {
        if (h.name == holderName)
            return h.text;
    }
    return {};
}

// Sets the current text of the holder picked by section (in any letter case) and ID. Returns false
// when no holder matches and true otherwise, and emits textsChanged only when the text actually
// changed. For example, setting "да" on AdminForm 19 while it still holds its built-in "да"
// returns true without a signal.
bool MessageCatalogue::setText(QStringView section, int id, const QString &text)
{
    // A non-const locker, so it can be released before the signal is emitted.
    QMutexLocker lock(&m_textLock);
    Holder *h = find(section, id);
    if (!h)
        return false;
    // An equal text counts as success with nothing to announce, so repeated calls with the same
    // value emit nothing.
    if (h->text == text)
        return true;
    // Only the current text changes; the built-in copy stays as loaded so restoreBuiltIn can
    // return to it.
    h->text = text;
    // Released before emitting, so connected slots that call text() or setText() do not run under
    // this lock.
    lock.unlock();
    emit textsChanged();
    return true;
}

// Puts every holder back to its built-in text and emits textsChanged once, and only when at least
// one holder differed. A catalogue already at its built-in texts stays silent.
void MessageCatalogue::restoreBuiltIn()
{
    QMutexLocker lock(&m_textLock);
    // Records whether any holder changed, so a whole restore costs one signal rather than one per
    // holder.
    bool changed = false;
    for (Holder &h : m_holders) {
        // Holders already at their built-in text are left alone and do not set changed.
        if (h.text != h.builtIn) {
            h.text = h.builtIn;
            changed = true;
        }
    }
    // Released before the signal for the same reason as in setText.
    lock.unlock();
    if (changed)
        emit textsChanged();
}

// Registers every holder with the registry list for its section, under its ID, its name with
// ".Caption" appended and its built-in text. The callback given with each holder writes a value
// back through setText.
void MessageCatalogue::registerHolders(TranslationRegistry &registry)
{
    // std::as_const keeps the range-for over the implicitly shared QList from detaching it.
    for (const Holder &h : std::as_const(m_holders)) {
        // Section and ID are copied into the lambda, so the callback carries its own key and looks
        // the holder up again through find() on each call, rather than keeping a pointer into
        // m_holders.
        const QString section = h.section;
        const int id = h.id;
        // The lambda captures this, so it is valid only while the catalogue lives; the catalogue
        // is also handed to add() as its final argument.
        registry.list(section).add(
            id, h.name + u".Caption"_s, h.builtIn,
            [this, section, id](const QString &text) { setText(section, id, text); }, this);
    }
}

// A linear search for the holder with this ID and this section in any letter case. For example,
// "adminform" and 19 find the AdminForm holder 19, and a section or ID with no row gives null. The
// returned pointer points into m_holders, and setText uses it only while holding the lock.
MessageCatalogue::Holder *MessageCatalogue::find(QStringView section, int id)
{
    for (Holder &h : m_holders) {
        // The integer ID test comes first, so the case-insensitive section comparison runs only
        // for holders with a matching ID.
        if (h.id == id && h.section.compare(section, Qt::CaseInsensitive) == 0)
            return &h;
    }
    return nullptr;
}
