/*
 * Runs an empty test object under Qt Test's entry point without a GUI.
 */
#include <QtTest>
class TstMeasurementPlatform : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TstMeasurementPlatform)
#include "tst_measurement_platform.moc"
