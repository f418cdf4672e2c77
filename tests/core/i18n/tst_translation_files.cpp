// Checks the shipped translation files themselves: every screen looks its texts up by key, and a
// key missing from a language silently falls back to Portuguese (or to the bare key), so faults in
// these files never show up as a build or start-up error.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// The three shipped catalogues, shared by the per-language _data slots; pt is also the base the
// other languages are compared against.
const QStringList kLanguages{QStringLiteral("pt"), QStringLiteral("en"), QStringLiteral("es")};

// One entry per key the screens look up, with the placeholder names the code fills in for that
// key.
struct RequiredKey
{
    // Matched against catalogue keys through QLatin1String, so it must be plain ASCII.
    const char *key;
    const char *placeholders; // space-separated names, without braces
};

// Every key the screens use, with the placeholders they fill in.
const RequiredKey kRequiredKeys[] = {
    {"aboutFeature1Desc", ""},
    {"aboutFeature1Title", ""},
    {"aboutFeature2Desc", ""},
    {"aboutFeature2Title", ""},
    {"aboutFeature3Desc", ""},
    {"aboutFeature3Title", ""},
    {"aboutFeature4Desc", ""},
    {"aboutFeature4Title", ""},
    {"aboutFeature5Desc", ""},
    {"aboutFeature5Title", ""},
    {"aboutFeatures", ""},
    {"aboutIntro", ""},
    {"aboutLegal1", ""},
    {"aboutLegal2", ""},
    {"aboutLegal3", ""},
    {"aboutLegal4", ""},
    {"aboutLegalNotice", ""},
    {"aboutPresentation", ""},
    {"aboutSubtitle", ""},
    {"aboutTitle", ""},
    {"aboutWelcome", ""},
    {"activeNetwork", ""},
    {"advancedSettings", ""},
    {"advancedSettingsSubtitle", ""},
    {"alert", ""},
    {"alertDuplicateBody", "ip macs"},
    {"alertGatewayChangedBody", "before ip now"},
    {"alertNewDevicesRest", "count names"},
    {"alertNewDevicesTitle", "count"},
    {"alertRecoveredBody", "download upload"},
    {"alertSlowBody", "count download upload"},
    {"appRestored", ""},
    {"automaticUpdates", ""},
    {"avgDownload", ""},
    {"avgPing", ""},
    {"avgUpload", ""},
    {"broadcast", ""},
    {"bssid", ""},
    {"cancel", ""},
    {"changesPolicyDesc", ""},
    {"changesPolicyTitle", ""},
    {"checkForUpdatesNow", ""},
    {"checkingConnection", ""},
    {"clearDataAndRestore", ""},
    {"cliDownloadLatencyMs", ""},
    {"cliDownloadMbps", ""},
    {"cliDownloading", "percent rate"},
    {"cliFirstSeen", ""},
    {"cliHelp", ""},
    {"cliHistoryFailed", "reason"},
    {"cliHistoryKind", ""},
    {"cliHostname", ""},
    {"cliId", ""},
    {"cliIdleLatencyMs", ""},
    {"cliJitterMs", ""},
    {"cliLastSeen", ""},
    {"cliMacAddress", ""},
    {"cliManufacturer", ""},
    {"cliMeasuringLatency", ""},
    {"cliName", ""},
    {"cliNoCommand", ""},
    {"cliNoDevices", ""},
    {"cliNoHistory", "reason"},
    {"cliNoScans", ""},
    {"cliNoSpeedTests", ""},
    {"cliNotStored", ""},
    {"cliOneFormat", ""},
    {"cliPingMs", ""},
    {"cliScanFailed", "reason"},
    {"cliScanNoNetwork", ""},
    {"cliScanNothing", ""},
    {"cliScanning", "percent"},
    {"cliSeeHelp", ""},
    {"cliSpeedTestFailed", "reason"},
    {"cliSpeedTestNoServer", ""},
    {"cliUnexpectedArgument", "argument"},
    {"cliUnknownCommand", "command"},
    {"cliUnknownOption", "option"},
    {"cliUploadLatencyMs", ""},
    {"cliUploadMbps", ""},
    {"cliUploading", "percent rate"},
    {"close", ""},
    {"collectionInfoIntro", ""},
    {"collectionInfoTitle", ""},
    {"compactDatabase", ""},
    {"compactingDatabase", "progress"},
    {"configure", ""},
    {"confirmDelete", ""},
    {"connectToWifi", ""},
    {"connectToWifiShort", ""},
    {"connectedDevices", ""},
    {"contactDesc", ""},
    {"contactTitle", ""},
    {"copyEmailAddress", ""},
    {"csvExportError", "error"},
    {"csvExportSuccess", "path"},
    {"darkMode", ""},
    {"dataReception", ""},
    {"dataSending", ""},
    {"databaseCompacted", ""},
    {"date", ""},
    {"dateAndTime", ""},
    {"deleteRecordMessage", ""},
    {"deleteRecordTitle", ""},
    {"detailedRecord", ""},
    {"detailedRecordDesc", ""},
    {"deviceCount", ""},
    {"deviceDuplicateMark", "macs"},
    {"deviceGatewayChangedMark", "before"},
    {"deviceIconMediaPlayer", ""},
    {"deviceIconNetworkStorage", ""},
    {"deviceIconOther", ""},
    {"deviceIconOtherComputer", ""},
    {"deviceIconPhoneOrTablet", ""},
    {"deviceIconPrinter", ""},
    {"deviceIconRouter", ""},
    {"deviceIconThisComputer", ""},
    {"deviceInfoDesc", ""},
    {"deviceInfoTitle", ""},
    {"deviceMaker", "maker"},
    {"deviceNameField", ""},
    {"deviceNameHint", ""},
    {"deviceNameNotSaved", ""},
    {"deviceNameRemove", ""},
    {"deviceNameSave", ""},
    {"deviceNameTitle", ""},
    {"devicePrivateAddress", ""},
    {"deviceRecurrence", ""},
    {"deviceRecurrenceTop", "count"},
    {"deviceVerification", ""},
    {"devices", ""},
    {"devicesCount", "count online"},
    {"devicesForgetMessage", "name"},
    {"devicesHistory", ""},
    {"download", ""},
    {"downloadHistory", ""},
    {"downloadSpeed", ""},
    {"emailCopied", ""},
    {"emptyHistory", ""},
    {"enableLocationService", ""},
    {"english", ""},
    {"error", ""},
    {"errorCompacting", ""},
    {"errorDetails", ""},
    {"errorRestoring", ""},
    {"exitAppMessage", ""},
    {"exitAppTitle", ""},
    {"exportCsv", ""},
    {"exportJson", ""},
    {"exportPdf", ""},
    {"exportProgress", "done total"},
    {"exportingCsv", ""},
    {"exportingJson", ""},
    {"exportingPdf", ""},
    {"generalSettings", ""},
    {"generalSettingsSubtitle", ""},
    {"helpBroadcastDesc", ""},
    {"helpBroadcastTitle", ""},
    {"helpBssidDesc", ""},
    {"helpBssidTitle", ""},
    {"helpIntro", ""},
    {"helpIpDesc1", ""},
    {"helpIpDesc2", ""},
    {"helpIpDesc3", ""},
    {"helpIpPrivate", ""},
    {"helpIpPublic", ""},
    {"helpIpTitle", ""},
    {"helpIpv6Desc", ""},
    {"helpIpv6Title", ""},
    {"helpSubnetDesc", ""},
    {"helpSubnetTitle", ""},
    {"hide", ""},
    {"historyConclusion", ""},
    {"historyDescription", ""},
    {"historyDescriptionTitle", ""},
    {"historyDownloadLatency", ""},
    {"historyDownloadLatencyFull", ""},
    {"historyDownloadLatencyP90", ""},
    {"historyDownloadLatencyP90Full", ""},
    {"historyIdleLatency", ""},
    {"historyLatencyGrade", ""},
    {"historySettings", ""},
    {"historySettingsSubtitle", ""},
    {"historyTitle", ""},
    {"historyUploadLatency", ""},
    {"historyUploadLatencyFull", ""},
    {"historyUploadLatencyP90", ""},
    {"historyUploadLatencyP90Full", ""},
    {"intuitiveVisualization", ""},
    {"intuitiveVisualizationDesc", ""},
    {"ipAddress", ""},
    {"ipList", ""},
    {"ipv6", ""},
    {"irreversibleAction", ""},
    {"jsonExportError", "error"},
    {"jsonExportSuccess", "path"},
    {"keepHistoryFor", ""},
    {"keepHistoryForever", ""},
    {"keepHistoryMonths", "count"},
    {"keepHistoryOneMonth", ""},
    {"language", ""},
    {"lanorixTitle", ""},
    {"lastActivities", ""},
    {"lastIpOctet", ""},
    {"latencyDownloading", ""},
    {"latencyFailedSamples", "failed count"},
    {"latencyGrade", ""},
    {"latencyGradeMeaningA", ""},
    {"latencyGradeMeaningAPlus", ""},
    {"latencyGradeMeaningB", ""},
    {"latencyGradeMeaningC", ""},
    {"latencyGradeMeaningD", ""},
    {"latencyGradeMeaningF", ""},
    {"latencyIdle", ""},
    {"latencyJitter", ""},
    {"latencyNineInTen", "value"},
    {"latencyNoGradeDownload", ""},
    {"latencyNoGradeIdle", ""},
    {"latencyNoGradeUpload", ""},
    {"latencyUnderLoad", "value"},
    {"latencyUnderLoadSeries", ""},
    {"latencyUploading", ""},
    {"mainAdvantages", ""},
    {"moreInfoTitle", ""},
    {"name", ""},
    {"networkInfoDesc", ""},
    {"networkInfoTitle", ""},
    {"networkScanner", ""},
    {"no", ""},
    {"noConnection", ""},
    {"noDevicesListed", ""},
    {"noHistoryData", ""},
    {"noRecentActivity", ""},
    {"noRecurrenceData", ""},
    {"noUpdateAvailable", ""},
    {"onboardingGetStarted", ""},
    {"onboardingNext", ""},
    {"onboardingSkip", ""},
    {"onboardingSlide1Description", ""},
    {"onboardingSlide1Title", ""},
    {"onboardingSlide2Description", ""},
    {"onboardingSlide2Title", ""},
    {"onboardingSlide3Description", ""},
    {"onboardingSlide3Title", ""},
    {"open", ""},
    {"pdfExportError", "error"},
    {"pdfExportSuccess", "path"},
    {"performanceAnalysis", ""},
    {"performanceAnalysisDesc", ""},
    {"performanceInfoDesc", ""},
    {"performanceInfoTitle", ""},
    {"ping", ""},
    {"pingHistory", ""},
    {"portuguese", ""},
    {"privacyPolicyHeader", ""},
    {"privacyPolicyIntro", ""},
    {"privacyPolicyTitle", ""},
    {"quantity", ""},
    {"renameDevice", ""},
    {"resetConfirmation", ""},
    {"routerAddress", ""},
    {"scanCompleted", "count"},
    {"scanCompletedNew", "count new"},
    {"scanFailed", ""},
    {"scanHistoryTitle", ""},
    {"scanNotStored", "count"},
    {"scanNothingFound", ""},
    {"scanningDevices", ""},
    {"scheduleEveryHours", "count"},
    {"scheduleEveryMinutes", "count"},
    {"securityDesc", ""},
    {"securityTitle", ""},
    {"selectLanguage", ""},
    {"serverLatency", ""},
    {"settingsKeyringUnavailable", ""},
    {"settingsNotSaved", ""},
    {"settingsTitle", ""},
    {"sharingInfoDesc", ""},
    {"sharingInfoTitle", ""},
    {"show", ""},
    {"showLess", ""},
    {"showMore", ""},
    {"sidebarAbout", ""},
    {"sidebarHistory", ""},
    {"sidebarHome", ""},
    {"sidebarMoreInfo", ""},
    {"sidebarNetworkMonitor", ""},
    {"sidebarPrivacy", ""},
    {"sidebarSettings", ""},
    {"spanish", ""},
    {"speedDetails", "down up"},
    {"speedHistory", ""},
    {"speedHistoryTitle", ""},
    {"speedTest", ""},
    {"speedTestCompleted", ""},
    {"speedTestDownloadInterrupted", "failed connections"},
    {"speedTestFailed", ""},
    {"speedTestNameNotFound", "host"},
    {"speedTestNotStored", ""},
    {"speedTestServerErrorStatus", "status"},
    {"speedTestUploadInterrupted", "failed connections"},
    {"startScanner", ""},
    {"startTest", ""},
    {"storageDataDesc", ""},
    {"storageDataTitle", ""},
    {"styleSettings", ""},
    {"styleSettingsSubtitle", ""},
    {"subnetMask", ""},
    {"successfully", ""},
    {"systemDefault", ""},
    {"termsOfUse", ""},
    {"testAgain", ""},
    {"testCompleted", ""},
    {"testError", ""},
    {"testing", "progress"},
    {"times", "count"},
    {"tips", ""},
    {"updateAvailableMessage", ""},
    {"updateAvailableTitle", "version"},
    {"updateCheckError", ""},
    {"updateNow", ""},
    {"upload", ""},
    {"uploadHistory", ""},
    {"uploadSpeed", ""},
    {"usageInfoDesc1", ""},
    {"usageInfoDesc2", ""},
    {"usageInfoDesc3", ""},
    {"usageInfoIntro", ""},
    {"usageInfoTitle", ""},
    {"valuesUpdated", ""},
    {"version", "version"},
    {"wait", ""},
    {"waiting", ""},
    {"yes", ""},
};

// Path under the source-tree directory from LANORIX_I18N_DIR, e.g. "en" gives <dir>/en.json.
QString catalogPath(const QString &language)
{
    return QDir(QStringLiteral(LANORIX_I18N_DIR)).filePath(language + QStringLiteral(".json"));
}

// Raw bytes of a source catalogue, kept unparsed so the duplicate-key scan and the resource
// comparison can use them.
QByteArray readCatalog(const QString &language)
{
    QFile file(catalogPath(language));
    // An unreadable file gives an empty array, which isFlatObjectOfTexts reports as missing or
    // empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Broken JSON or a non-object gives an empty QJsonObject, so callers see no keys; the parse error
// itself is reported only by isFlatObjectOfTexts.
QJsonObject parseCatalog(const QString &language)
{
    return QJsonDocument::fromJson(readCatalog(language)).object();
}

// QJsonDocument keeps only the last of two equal keys, so duplicates are counted on the raw text:
// a string directly inside the top-level object and followed by ':' is a key.
QStringList duplicateTopLevelKeys(const QByteArray &json)
{
    // Nesting depth, counted over braces and brackets alike; a top-level key sits at depth 1.
    QSet<QString> seen;
    QStringList duplicates;
    int depth = 0;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        // Braces or brackets inside strings never reach here, because the string branch below
        // skips each string whole.
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            const qsizetype start = i + 1;
            // Skips to the closing quote, and after a backslash skips the next character as well,
            // so an escaped quote does not end the string.
            for (++i; i < json.size() && json.at(i) != '"'; ++i) {
                if (json.at(i) == '\\')
                    ++i;
            }
            // i is now on the closing quote (or past the end for an unterminated string); blanks
            // after it are skipped to find the next meaningful character.
            qsizetype next = i + 1;
            while (next < json.size() && QChar::isSpace(uchar(json.at(next))))
                ++next;
            // A string is a key only at depth 1 and only when a colon follows it. In
            // {"a":"x","a":{"b":1}} the second "a" is reported, "x" is skipped because a comma
            // follows it, and "b" is skipped because it sits at depth 2.
            if (depth == 1 && next < json.size() && json.at(next) == ':') {
                // The key is taken as raw text between the quotes, so escape sequences are
                // compared undecoded.
                const QString key = QString::fromUtf8(json.mid(start, i - start));
                // Every repeat is listed, so a key written three times appears twice in the
                // result.
                if (seen.contains(key))
                    duplicates << key;
                seen.insert(key);
            }
        }
    }
    return duplicates;
}

QSet<QString> placeholdersOf(const QString &text)
{
    // Only names made of letters, digits and underscores count: "{count}" gives "count", but "{
    // count }" and "{}" give nothing.
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    QSet<QString> names;
    // A set, so a placeholder used twice in one text, such as {down} in speedDetails, counts once.
    for (const auto &match : placeholder.globalMatch(text))
        names.insert(match.captured(1));
    return names;
}

// Linear search over kRequiredKeys; a key that is not listed gets an empty set, so its text must
// contain no placeholders at all.
QSet<QString> requiredPlaceholders(const QString &key)
{
    for (const auto &required : kRequiredKeys) {
        if (key == QLatin1String(required.key)) {
            // Splitting on spaces and skipping empty parts turns "" into no names and "count
            // names" into {count, names}.
            const auto names = QString::fromLatin1(required.placeholders).split(u' ', Qt::SkipEmptyParts);
            return {names.cbegin(), names.cend()};
        }
    }
    return {};
}

// Sorted so failure messages list names in a stable order, since QSet iteration order is
// unspecified.
QString joined(QSet<QString> names)
{
    QStringList list(names.cbegin(), names.cend());
    list.sort();
    return list.join(QStringLiteral(", "));
}

} // namespace

class TranslationFilesTest : public QObject
{
    Q_OBJECT

private slots:
    // Keeps QStandardPaths on test locations, as in the other test programs.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void isFlatObjectOfTexts_data();
    void isFlatObjectOfTexts();
    void hasEveryRequiredKey_data();
    void hasEveryRequiredKey();
    void languagesShareOneKeySet_data();
    void languagesShareOneKeySet();
    void placeholdersMatchInEveryLanguage_data();
    void placeholdersMatchInEveryLanguage();
    void isCompiledIntoResources_data();
    void isCompiledIntoResources();
};

// One row per shipped language, named by its code; hasEveryRequiredKey and isCompiledIntoResources
// reuse these rows.
void TranslationFilesTest::isFlatObjectOfTexts_data()
{
    QTest::addColumn<QString>("language");
    for (const auto &language : kLanguages)
        QTest::newRow(qPrintable(language)) << language;
}

// Checks each catalogue's shape: valid JSON, a top-level object, no repeated keys, and only
// non-blank strings as values.
void TranslationFilesTest::isFlatObjectOfTexts()
{
    QFETCH(QString, language);
    const QByteArray raw = readCatalog(language);
    // Runs first, so the parse checks below do not treat a missing file as a JSON error.
    QVERIFY2(!raw.isEmpty(), qPrintable(catalogPath(language) + QStringLiteral(" is missing or empty")));

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(raw, &error);
    // The offset tells where in the file parsing stopped.
    QVERIFY2(error.error == QJsonParseError::NoError,
             qPrintable(error.errorString() + QStringLiteral(" at offset ") + QString::number(error.offset)));
    QVERIFY(document.isObject());

    // Checked on the raw bytes because the parsed object has already merged repeated keys into
    // one.
    const QStringList duplicates = duplicateTopLevelKeys(raw);
    QVERIFY2(duplicates.isEmpty(), qPrintable(QStringLiteral("duplicate keys: ") + duplicates.join(u' ')));

    const QJsonObject catalog = document.object();
    for (auto it = catalog.begin(); it != catalog.end(); ++it) {
        // Shipped files must be flat: a nested group or a number fails here, unlike the nested
        // groups the catalogue fixtures use.
        QVERIFY2(it.value().isString(), qPrintable(it.key() + QStringLiteral(" is not a text")));
        // Whitespace-only texts count as empty, since they would show as blank labels.
        QVERIFY2(!it.value().toString().trimmed().isEmpty(),
                 qPrintable(it.key() + QStringLiteral(" is empty")));
    }
}

void TranslationFilesTest::hasEveryRequiredKey_data()
{
    isFlatObjectOfTexts_data();
}

// Only checks that required keys are present; extra keys pass here and are caught by
// languagesShareOneKeySet.
void TranslationFilesTest::hasEveryRequiredKey()
{
    QFETCH(QString, language);
    const QJsonObject catalog = parseCatalog(language);
    QStringList missing;
    for (const auto &required : kRequiredKeys) {
        if (!catalog.contains(QLatin1String(required.key)))
            missing << QString::fromLatin1(required.key);
    }
    // All missing keys are collected first, so one failure lists every one of them.
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing: ") + missing.join(u' ')));
}

// pt has no row because it is the base every other language is compared against.
void TranslationFilesTest::languagesShareOneKeySet_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << QStringLiteral("en");
    QTest::newRow("es") << QStringLiteral("es");
}

void TranslationFilesTest::languagesShareOneKeySet()
{
    QFETCH(QString, language);
    // Keys are compared as sets, so their order in the files does not matter.
    const QStringList base = parseCatalog(QStringLiteral("pt")).keys();
    const QStringList other = parseCatalog(language).keys();
    const QSet<QString> baseKeys(base.cbegin(), base.cend());
    const QSet<QString> otherKeys(other.cbegin(), other.cend());
    // The failure message lists both directions of the difference, each sorted.
    QVERIFY2(otherKeys == baseKeys, qPrintable(QStringLiteral("only in pt: ") + joined(baseKeys - otherKeys) +
                                               QStringLiteral("; only in ") + language +
                                               QStringLiteral(": ") + joined(otherKeys - baseKeys)));
}

// One row per Portuguese key, so every key in the base catalogue is checked, required or not.
void TranslationFilesTest::placeholdersMatchInEveryLanguage_data()
{
    QTest::addColumn<QString>("key");
    const QStringList keys = parseCatalog(QStringLiteral("pt")).keys();
    // An unreadable or empty pt catalogue fails here, instead of yielding zero rows that would
    // pass silently.
    QVERIFY(!keys.isEmpty());
    for (const auto &key : keys)
        QTest::newRow(qPrintable(key)) << key;
}

// A placeholder spelt differently in one language would reach the user as "{count}".
void TranslationFilesTest::placeholdersMatchInEveryLanguage()
{
    QFETCH(QString, key);
    // Expected names come from kRequiredKeys; keys not listed there must have none.
    const QSet<QString> expected = requiredPlaceholders(key);
    for (const auto &language : kLanguages) {
        // A key missing from a language gives an empty text with no placeholders, which fails only
        // when placeholders are expected.
        const QString text = parseCatalog(language).value(key).toString();
        const QSet<QString> found = placeholdersOf(text);
        // Exact set equality: an extra name and a missing one both fail, e.g. alertSlowBody must
        // use exactly count, download and upload.
        QVERIFY2(found == expected,
                 qPrintable(language + QStringLiteral(": {") + joined(found) +
                            QStringLiteral("} instead of {") + joined(expected) + QStringLiteral("}")));
        // Counts raw braces as well, to catch a stray "{count" or "count}" that the placeholder
        // pattern never matches.
        QVERIFY2(text.count(u'{') == text.count(u'}'),
                 qPrintable(language + QStringLiteral(": unbalanced braces in ") + text));
    }
}

void TranslationFilesTest::isCompiledIntoResources_data()
{
    isFlatObjectOfTexts_data();
}

// The loader reads the catalogue from the program's resources, not from the source tree.
void TranslationFilesTest::isCompiledIntoResources()
{
    QFETCH(QString, language);
    // Path of the catalogue in the Qt resource system, e.g. ":/assets/i18n/en.json".
    QFile resource(QStringLiteral(":/assets/i18n/") + language + QStringLiteral(".json"));
    QVERIFY2(resource.open(QIODevice::ReadOnly),
             qPrintable(resource.fileName() + QStringLiteral(" not found")));
    // Byte-for-byte equality with the source file, so resources that differ from the edited files
    // fail.
    QCOMPARE(resource.readAll(), readCatalog(language));
}

QTEST_GUILESS_MAIN(TranslationFilesTest)
#include "tst_translation_files.moc"
