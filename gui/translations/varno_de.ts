<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
        <translation>Funktelegramm %1 %2</translation>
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
    <name>TcuIdentity</name>
    <message>
        <source>the same as this PC</source>
        <translation>gleich wie dieser PC</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 Tage</translation>
    </message>
    <message>
        <source>%1 ahead of this PC</source>
        <translation>%1 vor diesem PC</translation>
    </message>
    <message>
        <source>%1 behind this PC</source>
        <translation>%1 hinter diesem PC</translation>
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
    <message>
        <source>not answering</source>
        <translation>antwortet nicht</translation>
    </message>
    <message>
        <source>TCU on channel %1</source>
        <translation>TCU an Kanal %1</translation>
    </message>
    <message>
        <source>TCU %1</source>
        <translation>TCU %1</translation>
    </message>
    <message>
        <source>%1, serial %2</source>
        <translation>%1, Seriennummer %2</translation>
    </message>
    <message>
        <source>TCU on %1</source>
        <translation>TCU an %1</translation>
    </message>
    <message>
        <source>TCU %1 on channel %2</source>
        <translation>TCU %1 an Kanal %2</translation>
    </message>
    <message>
        <source>TCU %1 on %2</source>
        <translation>TCU %1 an %2</translation>
    </message>
</context>
<context>
    <name>TcuValues</name>
    <message>
        <source>not fixed</source>
        <translation>nicht fest</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>The address must be four numbers a.b.c.d, each 0-255, not &quot;%1&quot;.</source>
        <translation>Die Adresse muss aus vier Zahlen a.b.c.d bestehen, jede 0-255, nicht „%1“.</translation>
    </message>
    <message>
        <source>The control setting must not be empty.</source>
        <translation>Die Steuereinstellung darf nicht leer sein.</translation>
    </message>
    <message>
        <source>The control setting may hold printable ASCII characters only.</source>
        <translation>Die Steuereinstellung darf nur druckbare ASCII-Zeichen enthalten.</translation>
    </message>
</context>
<context>
    <name>gui::BrSensor</name>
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
    <name>gui::BrightnessTab</name>
    <message>
        <source>Fixed value</source>
        <translation>Festwert</translation>
    </message>
    <message>
        <source>Group %1</source>
        <translation>Gruppe %1</translation>
    </message>
    <message>
        <source>group </source>
        <translation>Gruppe </translation>
    </message>
    <message>
        <source>not fixed</source>
        <translation>nicht fest</translation>
    </message>
    <message>
        <source>Fixed values</source>
        <translation>Festwerte</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Maximum brightness:</source>
        <translation>Maximale Helligkeit:</translation>
    </message>
    <message>
        <source>Control setting:</source>
        <translation>Steuereinstellung:</translation>
    </message>
    <message>
        <source>One unit</source>
        <translation>Eine Leuchte</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Adresse:</translation>
    </message>
    <message>
        <source>Brightness (0-255):</source>
        <translation>Helligkeit (0-255):</translation>
    </message>
    <message>
        <source>Reading the fixed values</source>
        <translation>Lesen der Festwerte</translation>
    </message>
    <message>
        <source>The TCU&apos;s answer holds no 16 values.</source>
        <translation>Die Antwort der TCU enthält keine 16 Werte.</translation>
    </message>
    <message>
        <source>Writing the fixed value of group %1</source>
        <translation>Schreiben des Festwerts von Gruppe %1</translation>
    </message>
    <message>
        <source>group %1 %2</source>
        <translation>Gruppe %1 %2</translation>
    </message>
    <message>
        <source>Reading the maximum brightness</source>
        <translation>Lesen der maximalen Helligkeit</translation>
    </message>
    <message>
        <source>%1 % %2</source>
        <translation>%1 % %2</translation>
    </message>
    <message>
        <source>Writing the maximum brightness</source>
        <translation>Schreiben der maximalen Helligkeit</translation>
    </message>
    <message>
        <source>Reading the control setting</source>
        <translation>Lesen der Steuereinstellung</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Writing the control setting</source>
        <translation>Schreiben der Steuereinstellung</translation>
    </message>
    <message>
        <source>The TCU refused the control setting &quot;%1&quot;.</source>
        <translation>Die TCU hat die Steuereinstellung „%1“ abgelehnt.</translation>
    </message>
    <message>
        <source>Setting the brightness of unit %1</source>
        <translation>Setzen der Helligkeit von Leuchte %1</translation>
    </message>
    <message>
        <source>unit %1 set to %2 at %3</source>
        <translation>Leuchte %1 um %3 auf %2 gesetzt</translation>
    </message>
    <message>
        <source>Switching debug output on</source>
        <translation>Einschalten der Debug-Ausgabe</translation>
    </message>
    <message>
        <source>Switching debug output off</source>
        <translation>Ausschalten der Debug-Ausgabe</translation>
    </message>
    <message>
        <source>debug output on since %1</source>
        <translation>Debug-Ausgabe ein seit %1</translation>
    </message>
    <message>
        <source>debug output off since %1</source>
        <translation>Debug-Ausgabe aus seit %1</translation>
    </message>
    <message>
        <source>not read</source>
        <translation>nicht gelesen</translation>
    </message>
    <message>
        <source>Read &amp;all</source>
        <translation>&amp;Alle lesen</translation>
    </message>
    <message>
        <source>&amp;Write group</source>
        <translation>&amp;Gruppe schreiben</translation>
    </message>
    <message>
        <source>&amp;Read maximum</source>
        <translation>&amp;Lesen</translation>
    </message>
    <message>
        <source>Write maxim&amp;um</source>
        <translation>S&amp;chreiben</translation>
    </message>
    <message>
        <source>Rea&amp;d setting</source>
        <translation>L&amp;esen</translation>
    </message>
    <message>
        <source>S&amp;et</source>
        <translation>Set&amp;zen</translation>
    </message>
    <message>
        <source>Debug o&amp;ff</source>
        <translation>Debug a&amp;us</translation>
    </message>
    <message>
        <source>&amp;Brightness</source>
        <translation>&amp;Helligkeit</translation>
    </message>
    <message>
        <source>Debug output:</source>
        <translation>Debug-Ausgabe:</translation>
    </message>
    <message>
        <source>Write settin&amp;g</source>
        <translation>Sch&amp;reiben</translation>
    </message>
    <message>
        <source>Debug &amp;on</source>
        <translation>&amp;Debug ein</translation>
    </message>
</context>
<context>
    <name>gui::CommissioningTab</name>
    <message>
        <source>read %1</source>
        <translation>gelesen %1</translation>
    </message>
    <message>
        <source>written %1</source>
        <translation>geschrieben %1</translation>
    </message>
    <message>
        <source>No TCU</source>
        <translation>Keine TCU</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 an %2</translation>
    </message>
    <message>
        <source>(not listed now)</source>
        <translation>(zur Zeit nicht aufgeführt)</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
</context>
<context>
    <name>gui::Driver</name>
    <message>
        <source>Driver shared: %1</source>
        <translation>Treiber geteilt: %1</translation>
    </message>
    <message>
        <source>varnod closed the connection</source>
        <translation>varnod hat die Verbindung geschlossen</translation>
    </message>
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
        <source>The driver is not running</source>
        <translation>Der Treiber läuft nicht</translation>
    </message>
    <message>
        <source>a driver message longer than %1 bytes was skipped</source>
        <translation>eine Treibermeldung von mehr als %1 Bytes wurde übersprungen</translation>
    </message>
</context>
<context>
    <name>gui::LogView</name>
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
        <translation>Funktelegramme</translation>
    </message>
    <message>
        <source>Save the log</source>
        <translation>Protokoll speichern</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>The log could not be saved to %1: %2</source>
        <translation>Das Protokoll konnte nicht in %1 gespeichert werden: %2</translation>
    </message>
    <message>
        <source>Log files (*.log);;Text files (*.txt);;All files (*)</source>
        <translation>Protokolldateien (*.log);;Textdateien (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Res&amp;ume</source>
        <translation>&amp;Fortsetzen</translation>
    </message>
    <message>
        <source>P&amp;ause</source>
        <translation>&amp;Anhalten</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Leeren</translation>
    </message>
    <message>
        <source>Sa&amp;ve…</source>
        <translation>Spei&amp;chern…</translation>
    </message>
    <message>
        <source>Shows only the lines that contain the text, highlighted (Ctrl+F)</source>
        <translation>Zeigt nur die Zeilen, die den Text enthalten, hervorgehoben (Strg+F)</translation>
    </message>
    <message>
        <source>no match</source>
        <translation>kein Treffer</translation>
    </message>
    <message>
        <source>The view shows %1 of the %2 lines kept. Which lines should the file hold?</source>
        <translation>Die Ansicht zeigt %1 der %2 gespeicherten Zeilen. Welche Zeilen soll die Datei enthalten?</translation>
    </message>
    <message numerus="yes">
        <source>&amp;All %n lines</source>
        <translation>
            <numerusform>&amp;Alle %n Zeile</numerusform>
            <numerusform>&amp;Alle %n Zeilen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;Only the %n lines shown</source>
        <translation>
            <numerusform>&amp;Nur die %n gezeigte Zeile</numerusform>
            <numerusform>&amp;Nur die %n gezeigten Zeilen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n matches</source>
        <translation>
            <numerusform>%n Treffer</numerusform>
            <numerusform>%n Treffer</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>… (%n characters)</source>
        <translation>
            <numerusform>… (%n Zeichen)</numerusform>
            <numerusform>… (%n Zeichen)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>gui::MainWindow</name>
    <message>
        <source>shared driver (varnod)</source>
        <translation>gemeinsamer Treiber (varnod)</translation>
    </message>
    <message>
        <source>own driver</source>
        <translation>eigener Treiber</translation>
    </message>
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
        <translation>Letztes Funktelegramm (s)</translation>
    </message>
    <message>
        <source>TCU</source>
        <translation>TCU</translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <translation>Ungespeicherte Änderungen</translation>
    </message>
    <message>
        <source>The %1 tab has unsaved changes. Close VarnoPad and lose them?</source>
        <translation>Die Registerkarte %1 hat ungespeicherte Änderungen. VarnoPad schließen und sie verwerfen?</translation>
    </message>
    <message>
        <source>TCU %1 on %2: unknown while the driver is stopped</source>
        <translation>TCU %1 an %2: unbekannt, solange der Treiber steht</translation>
    </message>
    <message numerus="yes">
        <source>Log saved to %1 (%n lines)</source>
        <translation>
            <numerusform>Protokoll gespeichert in %1 (%n Zeile)</numerusform>
            <numerusform>Protokoll gespeichert in %1 (%n Zeilen)</numerusform>
        </translation>
    </message>
    <message>
        <source>VarnoPad %1</source>
        <translation>VarnoPad %1</translation>
    </message>
    <message>
        <source>&amp;Instrumente</source>
        <translation>&amp;Instrumente</translation>
    </message>
    <message>
        <source>&amp;Monitor</source>
        <translation>&amp;Monitor</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
</context>
<context>
    <name>gui::Monitor</name>
    <message>
        <source>&lt;&lt;FILTER&gt;&gt;: %1.%2</source>
        <translation>&lt;&lt;FILTER&gt;&gt;: %1.%2</translation>
    </message>
</context>
<context>
    <name>gui::ProgramTab</name>
    <message>
        <source>Load</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>Group %1</source>
        <translation>Gruppe %1</translation>
    </message>
    <message>
        <source>group </source>
        <translation>Gruppe </translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>%1 W</source>
        <translation>%1 W</translation>
    </message>
    <message>
        <source>Downloading the program</source>
        <translation>Herunterladen des Programms</translation>
    </message>
    <message>
        <source>lines not understood: %1</source>
        <translation>unverstandene Zeilen: %1</translation>
    </message>
    <message>
        <source>Writing the load of group %1</source>
        <translation>Schreiben der Last von Gruppe %1</translation>
    </message>
    <message>
        <source>group %1 %2</source>
        <translation>Gruppe %1 %2</translation>
    </message>
    <message>
        <source>Clearing the program</source>
        <translation>Löschen des Programms</translation>
    </message>
    <message>
        <source>cleared %1</source>
        <translation>gelöscht %1</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>Herunter&amp;laden</translation>
    </message>
    <message>
        <source>&amp;Write group</source>
        <translation>&amp;Gruppe schreiben</translation>
    </message>
    <message>
        <source>&amp;Clear…</source>
        <translation>Lösch&amp;en…</translation>
    </message>
    <message>
        <source>Clear the whole program table of %1?</source>
        <translation>Die ganze Programmtabelle von %1 löschen?</translation>
    </message>
    <message>
        <source>&amp;Program</source>
        <translation>&amp;Programm</translation>
    </message>
</context>
<context>
    <name>gui::SaveName</name>
    <message>
        <source>%1 already exists. Replace it?</source>
        <translation>%1 gibt es schon. Ersetzen?</translation>
    </message>
</context>
<context>
    <name>gui::SceneryTab</name>
    <message>
        <source>Import scenery</source>
        <translation>Szenerie importieren</translation>
    </message>
    <message>
        <source>Export scenery</source>
        <translation>Szenerie exportieren</translation>
    </message>
    <message>
        <source>Scenery (*.csv *.json);;CSV (*.csv);;JSON (*.json)</source>
        <translation>Szenerie (*.csv *.json);;CSV (*.csv);;JSON (*.json)</translation>
    </message>
    <message numerus="yes">
        <source>%n entries</source>
        <translation>
            <numerusform>%n Eintrag</numerusform>
            <numerusform>%n Einträge</numerusform>
        </translation>
    </message>
    <message>
        <source>Unsaved changes.</source>
        <translation>Ungespeicherte Änderungen.</translation>
    </message>
    <message>
        <source>downloading…</source>
        <translation>wird heruntergeladen…</translation>
    </message>
    <message>
        <source>Downloading the scenery</source>
        <translation>Herunterladen der Szenerie</translation>
    </message>
    <message>
        <source>The scenery from the TCU is unreadable: %1</source>
        <translation>Die Szenerie der TCU ist unlesbar: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n entries %1</source>
        <translation>
            <numerusform>%n Eintrag %1</numerusform>
            <numerusform>%n Einträge %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n entries read</source>
        <translation>
            <numerusform>%n Eintrag gelesen</numerusform>
            <numerusform>%n Einträge gelesen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>sending %n entries</source>
        <translation>
            <numerusform>%n Eintrag wird gesendet</numerusform>
            <numerusform>%n Einträge werden gesendet</numerusform>
        </translation>
    </message>
    <message>
        <source>Uploading the scenery</source>
        <translation>Hochladen der Szenerie</translation>
    </message>
    <message>
        <source>Import failed: %1</source>
        <translation>Import fehlgeschlagen: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n entries imported from %1</source>
        <translation>
            <numerusform>%n Eintrag importiert aus %1</numerusform>
            <numerusform>%n Einträge importiert aus %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Export failed: %1</source>
        <translation>Export fehlgeschlagen: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n entries exported to %1</source>
        <translation>
            <numerusform>%n Eintrag exportiert nach %1</numerusform>
            <numerusform>%n Einträge exportiert nach %1</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>Hin&amp;zufügen</translation>
    </message>
    <message>
        <source>Dup&amp;licate</source>
        <translation>&amp;Duplizieren</translation>
    </message>
    <message>
        <source>Remo&amp;ve</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>S&amp;ort</source>
        <translation>S&amp;ortieren</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>Herunter&amp;laden</translation>
    </message>
    <message>
        <source>&amp;Upload</source>
        <translation>Ho&amp;chladen</translation>
    </message>
    <message>
        <source>Impo&amp;rt…</source>
        <translation>Impo&amp;rtieren…</translation>
    </message>
    <message>
        <source>&amp;Export…</source>
        <translation>E&amp;xportieren…</translation>
    </message>
    <message>
        <source>File field: %1</source>
        <translation>Feld in der Datei: %1</translation>
    </message>
    <message>
        <source>Hour, minute, day of month, month: two digits (an hour past 23 or a minute past 59 is marked as no time of day); days: the TCU&apos;s day selection byte, 0x00-0xff; group 0-999; brightness 0-255</source>
        <translation>Stunde, Minute, Tag, Monat: zwei Ziffern (eine Stunde über 23 oder eine Minute über 59 wird als keine Uhrzeit markiert); Tage: das Tagesauswahl-Byte der TCU, 0x00-0xff; Gruppe 0-999; Helligkeit 0-255</translation>
    </message>
    <message>
        <source>Scenery of %1</source>
        <translation>Szenerie von %1</translation>
    </message>
    <message>
        <source>Scenery from %1</source>
        <translation>Szenerie aus %1</translation>
    </message>
    <message>
        <source>New scenery</source>
        <translation>Neue Szenerie</translation>
    </message>
    <message>
        <source>No scenery</source>
        <translation>Keine Szenerie</translation>
    </message>
    <message>
        <source>%1 · sends to %2</source>
        <translation>%1 · sendet an %2</translation>
    </message>
    <message>
        <source>the TCU was unplugged</source>
        <translation>die TCU wurde abgesteckt</translation>
    </message>
    <message>
        <source>Upload to %1 failed after %2 of %3 entries: %4</source>
        <translation>Hochladen an %1 nach %2 von %3 Einträgen fehlgeschlagen: %4</translation>
    </message>
    <message>
        <source>Upload failed after %1 of %2 entries: %3</source>
        <translation>Hochladen nach %1 von %2 Einträgen fehlgeschlagen: %3</translation>
    </message>
    <message numerus="yes">
        <source>Download from %1 failed after %n entries: %2</source>
        <translation>
            <numerusform>Herunterladen von %1 nach %n Eintrag fehlgeschlagen: %2</numerusform>
            <numerusform>Herunterladen von %1 nach %n Einträgen fehlgeschlagen: %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Download failed after %n entries: %1</source>
        <translation>
            <numerusform>Herunterladen nach %n Eintrag fehlgeschlagen: %1</numerusform>
            <numerusform>Herunterladen nach %n Einträgen fehlgeschlagen: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>failed at %p%</source>
        <translation>fehlgeschlagen bei %p%</translation>
    </message>
    <message>
        <source>%1 of %2 entries sent</source>
        <translation>%1 von %2 Einträgen gesendet</translation>
    </message>
    <message>
        <source>The scenery table has unsaved changes. Replace it with %1?</source>
        <translation>Die Szenerietabelle hat ungespeicherte Änderungen. Durch %1 ersetzen?</translation>
    </message>
    <message>
        <source>the scenery of %1</source>
        <translation>die Szenerie von %1</translation>
    </message>
    <message>
        <source>the driver stopped</source>
        <translation>der Treiber wurde beendet</translation>
    </message>
    <message>
        <source>This scenery was read from %1. Upload it to %2?</source>
        <translation>Diese Szenerie wurde von %1 gelesen. An %2 hochladen?</translation>
    </message>
    <message numerus="yes">
        <source>%n entries uploaded at %1 to %2</source>
        <translation>
            <numerusform>%n Eintrag um %1 an %2 hochgeladen</numerusform>
            <numerusform>%n Einträge um %1 an %2 hochgeladen</numerusform>
        </translation>
    </message>
    <message>
        <source>the scenery in %1</source>
        <translation>die Szenerie in %1</translation>
    </message>
    <message>
        <source>&amp;Scenery</source>
        <translation>&amp;Szenerie</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message numerus="yes">
        <source>Row %1, %2: %3 (%n cells at fault)</source>
        <translation>
            <numerusform>Zeile %1, %2: %3 (%n fehlerhafte Zelle)</numerusform>
            <numerusform>Zeile %1, %2: %3 (%n fehlerhafte Zellen)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Row %1, %2: %3 (%n warnings; the TCU takes them as they are)</source>
        <translation>
            <numerusform>Zeile %1, %2: %3 (%n Warnung; die TCU übernimmt den Wert so)</numerusform>
            <numerusform>Zeile %1, %2: %3 (%n Warnungen; die TCU übernimmt die Werte so)</numerusform>
        </translation>
    </message>
    <message>
        <source>Export failed: row %1, %2: %3</source>
        <translation>Export fehlgeschlagen: Zeile %1, %2: %3</translation>
    </message>
</context>
<context>
    <name>gui::SceneryTable</name>
    <message>
        <source>not a time of day</source>
        <translation>keine Uhrzeit</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Stunde</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Monat</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Helligkeit</translation>
    </message>
    <message>
        <source>empty, expected 0x followed by hexadecimal digits, or decimal, %1</source>
        <translation>leer, erwartet wird 0x mit Hexadezimalziffern oder eine Dezimalzahl %1</translation>
    </message>
    <message>
        <source>empty, expected a decimal number %1</source>
        <translation>leer, erwartet wird eine Dezimalzahl %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number, expected 0x followed by hexadecimal digits, or decimal, %2</source>
        <translation>„%1“ ist keine Zahl, erwartet wird 0x mit Hexadezimalziffern oder eine Dezimalzahl %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number, expected a decimal number %2</source>
        <translation>„%1“ ist keine Zahl, erwartet wird eine Dezimalzahl %2</translation>
    </message>
    <message>
        <source>%1 is out of range %2</source>
        <translation>%1 liegt außerhalb von %2</translation>
    </message>
</context>
<context>
    <name>gui::TcuCommands</name>
    <message>
        <source>Driver: %1</source>
        <translation>Treiber: %1</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Grund: %1</translation>
    </message>
    <message>
        <source>[%1 entries]</source>
        <translation>[%1 Einträge]</translation>
    </message>
    <message>
        <source>Command: %1</source>
        <translation>Befehl: %1</translation>
    </message>
    <message>
        <source>%1… %2 s</source>
        <translation>%1… %2 s</translation>
    </message>
    <message>
        <source>%1…</source>
        <translation>%1…</translation>
    </message>
    <message numerus="yes">
        <source>(%n more waiting)</source>
        <translation>
            <numerusform>(%n weiterer wartet)</numerusform>
            <numerusform>(%n weitere warten)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>%1 failed on %2: %3</source>
        <translation>%1 fehlgeschlagen an %2: %3</translation>
    </message>
    <message>
        <source>%1 failed: the TCU was unplugged</source>
        <translation>%1 fehlgeschlagen: die TCU wurde abgesteckt</translation>
    </message>
</context>
<context>
    <name>gui::TcuTab</name>
    <message>
        <source>Identity</source>
        <translation>Identität</translation>
    </message>
    <message>
        <source>Network address (ip):</source>
        <translation>Netzadresse (ip):</translation>
    </message>
    <message>
        <source>Radio address (mac):</source>
        <translation>Funkadresse (mac):</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modus:</translation>
    </message>
    <message>
        <source>Clock</source>
        <translation>Uhr</translation>
    </message>
    <message>
        <source>TCU clock:</source>
        <translation>Uhr der TCU:</translation>
    </message>
    <message>
        <source>Difference:</source>
        <translation>Abweichung:</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Neustart</translation>
    </message>
    <message>
        <source>Reading the network address</source>
        <translation>Lesen der Netzadresse</translation>
    </message>
    <message>
        <source>Reading the radio address</source>
        <translation>Lesen der Funkadresse</translation>
    </message>
    <message>
        <source>Reading the mode</source>
        <translation>Lesen des Modus</translation>
    </message>
    <message>
        <source>Reading the clock</source>
        <translation>Lesen der Uhr</translation>
    </message>
    <message>
        <source>unreadable answer</source>
        <translation>unlesbare Antwort</translation>
    </message>
    <message>
        <source>Setting the clock</source>
        <translation>Stellen der Uhr</translation>
    </message>
    <message>
        <source>set to PC time %1</source>
        <translation>auf PC-Zeit gestellt %1</translation>
    </message>
    <message>
        <source>Restarting the TCU</source>
        <translation>Neustart der TCU</translation>
    </message>
    <message>
        <source>restarted %1</source>
        <translation>neu gestartet %1</translation>
    </message>
    <message>
        <source>Rebooting the TCU</source>
        <translation>Reboot der TCU</translation>
    </message>
    <message>
        <source>rebooted %1</source>
        <translation>neu gebootet %1</translation>
    </message>
    <message>
        <source>&amp;Read identity</source>
        <translation>Identität &amp;lesen</translation>
    </message>
    <message>
        <source>Read &amp;clock</source>
        <translation>&amp;Uhr lesen</translation>
    </message>
    <message>
        <source>S&amp;et to PC time</source>
        <translation>&amp;Auf PC-Zeit stellen</translation>
    </message>
    <message>
        <source>Rest&amp;art…</source>
        <translation>&amp;Neustart…</translation>
    </message>
    <message>
        <source>Rebo&amp;ot…</source>
        <translation>&amp;Reboot…</translation>
    </message>
    <message>
        <source>Restart %1 through its menu? It stops switching until it is up again.</source>
        <translation>%1 über ihr Menü neu starten? Sie schaltet nicht, bis sie wieder läuft.</translation>
    </message>
    <message>
        <source>Reboot %1 with a break? It stops switching until it is up again.</source>
        <translation>%1 mit einem Break neu booten? Sie schaltet nicht, bis sie wieder läuft.</translation>
    </message>
    <message>
        <source>&amp;TCU</source>
        <translation>&amp;TCU</translation>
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
    <message>
        <source>%1, serial %2</source>
        <translation>%1, Seriennummer %2</translation>
    </message>
</context>
<context>
    <name>gui::UnitsModel</name>
    <message>
        <source>Quiet: not heard since %1</source>
        <translation>Still: nicht mehr gehört seit %1</translation>
    </message>
    <message>
        <source>Double-click to follow this sensor</source>
        <translation>Doppelklick: diesem Sensor folgen</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>Telegramme</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>%1 s ago</source>
        <translation>vor %1 s</translation>
    </message>
    <message>
        <source>%1 min ago</source>
        <translation>vor %1 min</translation>
    </message>
    <message>
        <source>%1 h ago</source>
        <translation>vor %1 h</translation>
    </message>
    <message>
        <source>%1 d ago</source>
        <translation>vor %1 d</translation>
    </message>
    <message>
        <source>The mean signal strength of the last 20 frames</source>
        <translation>Die mittlere Signalstärke der letzten 20 Telegramme</translation>
    </message>
    <message>
        <source>Signal
(dBm)</source>
        <translation>Signal
(dBm)</translation>
    </message>
    <message>
        <source>Lowest
(dBm)</source>
        <translation>Schwächstes
(dBm)</translation>
    </message>
    <message>
        <source>Mean
(dBm)</source>
        <translation>Mittel
(dBm)</translation>
    </message>
    <message>
        <source>First
seen</source>
        <translation>Zuerst
gehört</translation>
    </message>
    <message>
        <source>Last
seen</source>
        <translation>Zuletzt
gehört</translation>
    </message>
</context>
<context>
    <name>gui::UnitsTab</name>
    <message>
        <source>Export the units</source>
        <translation>Funkgeräte exportieren</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>CSV-Dateien (*.csv);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>U&amp;nits (%1)</source>
        <translation>Fun&amp;kgeräte (%1)</translation>
    </message>
    <message>
        <source>&amp;Kind:</source>
        <translation>A&amp;rt:</translation>
    </message>
    <message>
        <source>All kinds</source>
        <translation>Alle Arten</translation>
    </message>
    <message>
        <source>Units</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>Sensors</source>
        <translation>Sensoren</translation>
    </message>
    <message>
        <source>&amp;Address:</source>
        <translation>A&amp;dresse:</translation>
    </message>
    <message>
        <source>e.g. 012.134</source>
        <translation>z. B. 012.134</translation>
    </message>
    <message>
        <source>Export &amp;CSV…</source>
        <translation>Als &amp;CSV exportieren…</translation>
    </message>
    <message>
        <source>No TCU selected.</source>
        <translation>Keine TCU gewählt.</translation>
    </message>
    <message>
        <source>%1 has heard no radio unit yet.</source>
        <translation>%1 hat noch kein Funkgerät gehört.</translation>
    </message>
    <message>
        <source>%1: %2 units, %3 of them quiet. Double-click a sensor to follow it on the instruments.</source>
        <translation>%1: %2 Funkgeräte, davon %3 still. Doppelklick auf einen Sensor: ihm auf den Instrumenten folgen.</translation>
    </message>
    <message>
        <source>The units could not be written to %1: %2</source>
        <translation>Die Funkgeräte konnten nicht nach %1 geschrieben werden: %2</translation>
    </message>
</context>
</TS>
