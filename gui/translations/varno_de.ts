<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BrSensor</name>
    <message>
        <source>  Zu dunkel: %v%</source>
        <translation>  Zu dunkel: %v%</translation>
    </message>
    <message>
        <source>OK: %v%</source>
        <translation>OK: %v%</translation>
    </message>
    <message>
        <source>Zu hell: +%v%  </source>
        <translation>Zu hell: +%v%  </translation>
    </message>
</context>
<context>
    <name>Driver</name>
    <message>
        <source>Driver already attached</source>
        <translation>Treiber ist schon verbunden</translation>
    </message>
    <message>
        <source>Driver started</source>
        <translation>Treiber gestartet</translation>
    </message>
    <message>
        <source>Driver error: </source>
        <translation>Treiberfehler: </translation>
    </message>
    <message>
        <source>Driver exit: </source>
        <translation>Treiber beendet: </translation>
    </message>
    <message>
        <source>The driver stopped</source>
        <translation>Der Treiber wurde beendet</translation>
    </message>
    <message>
        <source>Prozess didn&apos;t start</source>
        <translation>Prozess startete nicht</translation>
    </message>
    <message>
        <source>The driver is not running</source>
        <translation>Der Treiber läuft nicht</translation>
    </message>
    <message>
        <source>Json parse error: </source>
        <translation>JSON-Lesefehler: </translation>
    </message>
</context>
<context>
    <name>Incident</name>
    <message>
        <source>it did not answer in time</source>
        <translation>er antwortete nicht rechtzeitig</translation>
    </message>
    <message>
        <source>its output could not be read</source>
        <translation>seine Ausgabe war nicht lesbar</translation>
    </message>
    <message>
        <source>a command could not be written to it</source>
        <translation>ein Befehl konnte nicht an ihn geschrieben werden</translation>
    </message>
    <message>
        <source>an unknown process error</source>
        <translation>ein unbekannter Prozessfehler</translation>
    </message>
    <message>
        <source> — unplugged?</source>
        <translation> — ausgesteckt?</translation>
    </message>
    <message>
        <source>unknown failure</source>
        <translation>unbekannter Fehler</translation>
    </message>
    <message>
        <source>Lost contact with the driver: %1.</source>
        <translation>Verbindung zum Treiber verloren: %1.</translation>
    </message>
    <message>
        <source>The driver crashed (signal %1).</source>
        <translation>Der Treiber ist abgestürzt (Signal %1).</translation>
    </message>
    <message>
        <source>The driver stopped (exit code %1).</source>
        <translation>Der Treiber wurde beendet (Exit-Code %1).</translation>
    </message>
    <message>
        <source>The driver sent a message VarnoPad cannot read (%1).</source>
        <translation>Der Treiber sandte eine Nachricht, die VarnoPad nicht lesen kann (%1).</translation>
    </message>
    <message>
        <source>TCU on %1: %2</source>
        <translation>TCU an %1: %2</translation>
    </message>
    <message>
        <source>TCU on channel %1: %2</source>
        <translation>TCU auf Kanal %1: %2</translation>
    </message>
    <message>
        <source>The driver reports: %1</source>
        <translation>Der Treiber meldet: %1</translation>
    </message>
    <message>
        <source>The driver is running already.</source>
        <translation>Der Treiber läuft schon.</translation>
    </message>
</context>
<context>
    <name>LogEntry</name>
    <message>
        <source>sent by the TCU %1</source>
        <translation>gesendet von der TCU %1</translation>
    </message>
    <message>
        <source>from the sensor %1</source>
        <translation>vom Sensor %1</translation>
    </message>
    <message>
        <source>received by the TCU %1</source>
        <translation>empfangen von der TCU %1</translation>
    </message>
    <message>
        <source>frame %1 %2</source>
        <translation>Funkrahmen %1 %2</translation>
    </message>
    <message>
        <source>, value unreadable</source>
        <translation>, Wert unlesbar</translation>
    </message>
    <message>
        <source>, value %1</source>
        <translation>, Wert %1</translation>
    </message>
    <message>
        <source>, signal %1</source>
        <translation>, Signal %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>No driver configured</source>
        <translation>Kein Treiber eingestellt</translation>
    </message>
    <message>
        <source>Unable to attach driver</source>
        <translation>Treiber kann nicht gestartet werden</translation>
    </message>
    <message>
        <source>Unable to etablish connection with TCU</source>
        <translation>Keine Verbindung zur TCU möglich</translation>
    </message>
    <message>
        <source>Received info event without event type</source>
        <translation>Info-Ereignis ohne Ereignistyp empfangen</translation>
    </message>
    <message>
        <source>Received event with unknown type &quot;%1&quot;</source>
        <translation>Ereignis mit unbekanntem Typ „%1“ empfangen</translation>
    </message>
    <message>
        <source>Missing channel in info indication</source>
        <translation>Kanal fehlt in der Meldung</translation>
    </message>
    <message>
        <source>Invalid channel number %1</source>
        <translation>Ungültige Kanalnummer %1</translation>
    </message>
    <message>
        <source>Malformed IP address in info indication</source>
        <translation>Fehlerhafte Adresse in der Meldung</translation>
    </message>
    <message>
        <source>Driver: %1</source>
        <translation>Treiber: %1</translation>
    </message>
    <message>
        <source>TCU %1 on %2: %3</source>
        <translation>TCU %1 an %2: %3</translation>
    </message>
    <message>
        <source>unknown port</source>
        <translation>unbekannter Anschluss</translation>
    </message>
    <message>
        <source>No TCU</source>
        <translation>Keine TCU</translation>
    </message>
    <message>
        <source>No TCU found. Plug one in; the list updates by itself</source>
        <translation>Keine TCU gefunden. Stecken Sie eine an; die Liste aktualisiert sich selbst</translation>
    </message>
    <message>
        <source>The TCU on %1 is disconnected. VarnoPad waits for it to come back.</source>
        <translation>Die TCU an %1 ist getrennt. VarnoPad wartet, bis sie wieder da ist.</translation>
    </message>
    <message>
        <source>The TCU on %1 did not finish its initialisation and was given up.</source>
        <translation>Die TCU an %1 hat ihre Initialisierung nicht beendet und wurde aufgegeben.</translation>
    </message>
    <message>
        <source>The TCU on %1 is being initialised…</source>
        <translation>Die TCU an %1 wird initialisiert…</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>Verbindung verloren</translation>
    </message>
    <message>
        <source>Try again?</source>
        <translation>Erneut versuchen?</translation>
    </message>
    <message>
        <source>Fatal error</source>
        <translation>Schwerer Fehler</translation>
    </message>
    <message>
        <source>Varno Olvi</source>
        <translation>Varno Olvi</translation>
    </message>
    <message>
        <source>A simple BCD digit widget.</source>
        <translation>Eine einfache BCD-Ziffer.</translation>
    </message>
    <message>
        <source>A simple BCD digit.</source>
        <translation>Eine einfache BCD-Ziffer.</translation>
    </message>
    <message>
        <source>Network address</source>
        <translation>Netzadresse</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>Brightness (%)</source>
        <translation>Helligkeit (%)</translation>
    </message>
    <message>
        <source>Signal (dBm)</source>
        <translation>Signal (dBm)</translation>
    </message>
    <message>
        <source>Last frame (s)</source>
        <translation>Letzter Rahmen (s)</translation>
    </message>
    <message>
        <source>TCU</source>
        <translation>TCU</translation>
    </message>
    <message>
        <source>Instrumente</source>
        <translation>Instrumente</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Monitor</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>Monitor</name>
    <message>
        <source>&lt;&lt;FILTER&gt;&gt;: %1.%2</source>
        <translation>&lt;&lt;FILTER&gt;&gt;: %1.%2</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>VarnoPad %1</source>
        <translation>VarnoPad %1</translation>
    </message>
    <message>
        <source>Starting driver…</source>
        <translation>Treiber wird gestartet…</translation>
    </message>
</context>
<context>
    <name>TcuList</name>
    <message>
        <source>starting</source>
        <translation>startet</translation>
    </message>
    <message>
        <source>searching ports</source>
        <translation>sucht Anschlüsse</translation>
    </message>
    <message>
        <source>initialising</source>
        <translation>initialisiert</translation>
    </message>
    <message>
        <source>ready</source>
        <translation>bereit</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>beendet</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>verbunden</translation>
    </message>
    <message>
        <source>lost</source>
        <translation>getrennt</translation>
    </message>
    <message>
        <source>given up</source>
        <translation>aufgegeben</translation>
    </message>
</context>
<context>
    <name>gui::LogView</name>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Save…</source>
        <translation>Speichern…</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>All channels</source>
        <translation>Alle Kanäle</translation>
    </message>
    <message>
        <source>Channel %1</source>
        <translation>Kanal %1</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>Funkrahmen</translation>
    </message>
    <message>
        <source>Save the log</source>
        <translation>Protokoll speichern</translation>
    </message>
    <message>
        <source>Text files (*.txt *.log);;All files (*)</source>
        <translation>Textdateien (*.txt *.log);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>The log could not be saved to %1: %2</source>
        <translation>Das Protokoll konnte nicht in %1 gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>gui::TcuTable</name>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Anschluss</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>radio mode R</source>
        <translation>Funkmodus R</translation>
    </message>
    <message>
        <source>radio mode D</source>
        <translation>Funkmodus D</translation>
    </message>
</context>
</TS>
