<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Incident</name>
    <message>
        <source>it did not answer in time</source>
        <translation>it did not answer in time</translation>
    </message>
    <message>
        <source>its output could not be read</source>
        <translation>its output could not be read</translation>
    </message>
    <message>
        <source>a command could not be written to it</source>
        <translation>a command could not be written to it</translation>
    </message>
    <message>
        <source>an unknown process error</source>
        <translation>an unknown process error</translation>
    </message>
    <message>
        <source> — unplugged?</source>
        <translation> — unplugged?</translation>
    </message>
    <message>
        <source>unknown failure</source>
        <translation>unknown failure</translation>
    </message>
    <message>
        <source>Lost contact with the driver: %1.</source>
        <translation>Lost contact with the driver: %1.</translation>
    </message>
    <message>
        <source>The driver crashed (signal %1).</source>
        <translation>The driver crashed (signal %1).</translation>
    </message>
    <message>
        <source>The driver stopped (exit code %1).</source>
        <translation>The driver stopped (exit code %1).</translation>
    </message>
    <message>
        <source>The driver sent a message VarnoPad cannot read (%1).</source>
        <translation>The driver sent a message VarnoPad cannot read (%1).</translation>
    </message>
    <message>
        <source>TCU on %1: %2</source>
        <translation>TCU on %1: %2</translation>
    </message>
    <message>
        <source>TCU on channel %1: %2</source>
        <translation>TCU on channel %1: %2</translation>
    </message>
    <message>
        <source>The driver reports: %1</source>
        <translation>The driver reports: %1</translation>
    </message>
    <message>
        <source>The driver is running already.</source>
        <translation>The driver is running already.</translation>
    </message>
</context>
<context>
    <name>LogEntry</name>
    <message>
        <source>sent by the TCU %1</source>
        <translation>sent by the TCU %1</translation>
    </message>
    <message>
        <source>from the sensor %1</source>
        <translation>from the sensor %1</translation>
    </message>
    <message>
        <source>received by the TCU %1</source>
        <translation>received by the TCU %1</translation>
    </message>
    <message>
        <source>frame %1 %2</source>
        <translation>frame %1 %2</translation>
    </message>
    <message>
        <source>, value unreadable</source>
        <translation>, value unreadable</translation>
    </message>
    <message>
        <source>, value %1</source>
        <translation>, value %1</translation>
    </message>
    <message>
        <source>, signal %1</source>
        <translation>, signal %1</translation>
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
        <translation>Starting driver…</translation>
    </message>
</context>
<context>
    <name>TcuIdentity</name>
    <message>
        <source>the same as this PC</source>
        <translation>the same as this PC</translation>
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
        <translation>%1 days</translation>
    </message>
    <message>
        <source>%1 ahead of this PC</source>
        <translation>%1 ahead of this PC</translation>
    </message>
    <message>
        <source>%1 behind this PC</source>
        <translation>%1 behind this PC</translation>
    </message>
</context>
<context>
    <name>TcuList</name>
    <message>
        <source>starting</source>
        <translation>starting</translation>
    </message>
    <message>
        <source>searching ports</source>
        <translation>searching ports</translation>
    </message>
    <message>
        <source>initialising</source>
        <translation>initialising</translation>
    </message>
    <message>
        <source>ready</source>
        <translation>ready</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>connected</translation>
    </message>
    <message>
        <source>lost</source>
        <translation>lost</translation>
    </message>
    <message>
        <source>given up</source>
        <translation>given up</translation>
    </message>
    <message>
        <source>not answering</source>
        <translation>not answering</translation>
    </message>
    <message>
        <source>TCU on channel %1</source>
        <translation>TCU on channel %1</translation>
    </message>
    <message>
        <source>TCU %1</source>
        <translation>TCU %1</translation>
    </message>
    <message>
        <source>%1, serial %2</source>
        <translation>%1, serial %2</translation>
    </message>
    <message>
        <source>TCU on %1</source>
        <translation>TCU on %1</translation>
    </message>
    <message>
        <source>TCU %1 on channel %2</source>
        <translation>TCU %1 on channel %2</translation>
    </message>
    <message>
        <source>TCU %1 on %2</source>
        <translation>TCU %1 on %2</translation>
    </message>
</context>
<context>
    <name>TcuValues</name>
    <message>
        <source>not fixed</source>
        <translation>not fixed</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>The address must be four numbers a.b.c.d, each 0-255, not &quot;%1&quot;.</source>
        <translation>The address must be four numbers a.b.c.d, each 0-255, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The control setting must not be empty.</source>
        <translation>The control setting must not be empty.</translation>
    </message>
    <message>
        <source>The control setting may hold printable ASCII characters only.</source>
        <translation>The control setting may hold printable ASCII characters only.</translation>
    </message>
</context>
<context>
    <name>gui::BrSensor</name>
    <message>
        <source>  Zu dunkel: %v%</source>
        <translation>  Too dark: %v%</translation>
    </message>
    <message>
        <source>OK: %v%</source>
        <translation>OK: %v%</translation>
    </message>
    <message>
        <source>Zu hell: +%v%  </source>
        <translation>Too bright: +%v%  </translation>
    </message>
</context>
<context>
    <name>gui::BrightnessTab</name>
    <message>
        <source>Fixed value</source>
        <translation>Fixed value</translation>
    </message>
    <message>
        <source>Group %1</source>
        <translation>Group %1</translation>
    </message>
    <message>
        <source>group </source>
        <translation>group </translation>
    </message>
    <message>
        <source>not fixed</source>
        <translation>not fixed</translation>
    </message>
    <message>
        <source>Fixed values</source>
        <translation>Fixed values</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Maximum brightness:</source>
        <translation>Maximum brightness:</translation>
    </message>
    <message>
        <source>Control setting:</source>
        <translation>Control setting:</translation>
    </message>
    <message>
        <source>One unit</source>
        <translation>One unit</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>Brightness (0-255):</source>
        <translation>Brightness (0-255):</translation>
    </message>
    <message>
        <source>Reading the fixed values</source>
        <translation>Reading the fixed values</translation>
    </message>
    <message>
        <source>The TCU&apos;s answer holds no 16 values.</source>
        <translation>The TCU&apos;s answer holds no 16 values.</translation>
    </message>
    <message>
        <source>Writing the fixed value of group %1</source>
        <translation>Writing the fixed value of group %1</translation>
    </message>
    <message>
        <source>group %1 %2</source>
        <translation>group %1 %2</translation>
    </message>
    <message>
        <source>Reading the maximum brightness</source>
        <translation>Reading the maximum brightness</translation>
    </message>
    <message>
        <source>%1 % %2</source>
        <translation>%1 % %2</translation>
    </message>
    <message>
        <source>Writing the maximum brightness</source>
        <translation>Writing the maximum brightness</translation>
    </message>
    <message>
        <source>Reading the control setting</source>
        <translation>Reading the control setting</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Writing the control setting</source>
        <translation>Writing the control setting</translation>
    </message>
    <message>
        <source>The TCU refused the control setting &quot;%1&quot;.</source>
        <translation>The TCU refused the control setting &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Setting the brightness of unit %1</source>
        <translation>Setting the brightness of unit %1</translation>
    </message>
    <message>
        <source>unit %1 set to %2 at %3</source>
        <translation>unit %1 set to %2 at %3</translation>
    </message>
    <message>
        <source>Switching debug output on</source>
        <translation>Switching debug output on</translation>
    </message>
    <message>
        <source>Switching debug output off</source>
        <translation>Switching debug output off</translation>
    </message>
    <message>
        <source>debug output on since %1</source>
        <translation>debug output on since %1</translation>
    </message>
    <message>
        <source>debug output off since %1</source>
        <translation>debug output off since %1</translation>
    </message>
    <message>
        <source>not read</source>
        <translation>not read</translation>
    </message>
    <message>
        <source>Read &amp;all</source>
        <translation>Read &amp;all</translation>
    </message>
    <message>
        <source>&amp;Write group</source>
        <translation>&amp;Write group</translation>
    </message>
    <message>
        <source>&amp;Read maximum</source>
        <translation>&amp;Read maximum</translation>
    </message>
    <message>
        <source>Write maxim&amp;um</source>
        <translation>Write maxim&amp;um</translation>
    </message>
    <message>
        <source>Rea&amp;d setting</source>
        <translation>Rea&amp;d setting</translation>
    </message>
    <message>
        <source>S&amp;et</source>
        <translation>S&amp;et</translation>
    </message>
    <message>
        <source>Debug o&amp;ff</source>
        <translation>Debug o&amp;ff</translation>
    </message>
    <message>
        <source>&amp;Brightness</source>
        <translation>&amp;Brightness</translation>
    </message>
    <message>
        <source>Debug output:</source>
        <translation>Debug output:</translation>
    </message>
    <message>
        <source>Write settin&amp;g</source>
        <translation>Write settin&amp;g</translation>
    </message>
    <message>
        <source>Debug &amp;on</source>
        <translation>Debug &amp;on</translation>
    </message>
</context>
<context>
    <name>gui::CommissioningTab</name>
    <message>
        <source>read %1</source>
        <translation>read %1</translation>
    </message>
    <message>
        <source>written %1</source>
        <translation>written %1</translation>
    </message>
    <message>
        <source>No TCU</source>
        <translation>No TCU</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 on %2</translation>
    </message>
    <message>
        <source>(not listed now)</source>
        <translation>(not listed now)</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>gui::Driver</name>
    <message>
        <source>Driver shared: %1</source>
        <translation>Driver shared: %1</translation>
    </message>
    <message>
        <source>varnod closed the connection</source>
        <translation>varnod closed the connection</translation>
    </message>
    <message>
        <source>Driver already attached</source>
        <translation>Driver already attached</translation>
    </message>
    <message>
        <source>Driver started</source>
        <translation>Driver started</translation>
    </message>
    <message>
        <source>Driver error: </source>
        <translation>Driver error: </translation>
    </message>
    <message>
        <source>Driver exit: </source>
        <translation>Driver exit: </translation>
    </message>
    <message>
        <source>The driver stopped</source>
        <translation>The driver stopped</translation>
    </message>
    <message>
        <source>The driver is not running</source>
        <translation>The driver is not running</translation>
    </message>
    <message>
        <source>a driver message longer than %1 bytes was skipped</source>
        <translation>a driver message longer than %1 bytes was skipped</translation>
    </message>
</context>
<context>
    <name>gui::LogView</name>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>All channels</source>
        <translation>All channels</translation>
    </message>
    <message>
        <source>Channel %1</source>
        <translation>Channel %1</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>Frames</translation>
    </message>
    <message>
        <source>Save the log</source>
        <translation>Save the log</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>The log could not be saved to %1: %2</source>
        <translation>The log could not be saved to %1: %2</translation>
    </message>
    <message>
        <source>Log files (*.log);;Text files (*.txt);;All files (*)</source>
        <translation>Log files (*.log);;Text files (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>Res&amp;ume</source>
        <translation>Res&amp;ume</translation>
    </message>
    <message>
        <source>P&amp;ause</source>
        <translation>P&amp;ause</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Clear</translation>
    </message>
    <message>
        <source>Sa&amp;ve…</source>
        <translation>Sa&amp;ve…</translation>
    </message>
    <message>
        <source>Shows only the lines that contain the text, highlighted (Ctrl+F)</source>
        <translation>Shows only the lines that contain the text, highlighted (Ctrl+F)</translation>
    </message>
    <message>
        <source>no match</source>
        <translation>no match</translation>
    </message>
    <message>
        <source>The view shows %1 of the %2 lines kept. Which lines should the file hold?</source>
        <translation>The view shows %1 of the %2 lines kept. Which lines should the file hold?</translation>
    </message>
    <message numerus="yes">
        <source>&amp;All %n lines</source>
        <translation>
            <numerusform>&amp;All %n line</numerusform>
            <numerusform>&amp;All %n lines</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;Only the %n lines shown</source>
        <translation>
            <numerusform>&amp;Only the %n line shown</numerusform>
            <numerusform>&amp;Only the %n lines shown</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n matches</source>
        <translation>
            <numerusform>%n match</numerusform>
            <numerusform>%n matches</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>… (%n characters)</source>
        <translation>
            <numerusform>… (%n character)</numerusform>
            <numerusform>… (%n characters)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>gui::MainWindow</name>
    <message>
        <source>shared driver (varnod)</source>
        <translation>shared driver (varnod)</translation>
    </message>
    <message>
        <source>own driver</source>
        <translation>own driver</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>No driver configured</source>
        <translation>No driver configured</translation>
    </message>
    <message>
        <source>Unable to attach driver</source>
        <translation>Unable to attach driver</translation>
    </message>
    <message>
        <source>Unable to etablish connection with TCU</source>
        <translation>Unable to etablish connection with TCU</translation>
    </message>
    <message>
        <source>Received info event without event type</source>
        <translation>Received info event without event type</translation>
    </message>
    <message>
        <source>Received event with unknown type &quot;%1&quot;</source>
        <translation>Received event with unknown type &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Missing channel in info indication</source>
        <translation>Missing channel in info indication</translation>
    </message>
    <message>
        <source>Invalid channel number %1</source>
        <translation>Invalid channel number %1</translation>
    </message>
    <message>
        <source>Malformed IP address in info indication</source>
        <translation>Malformed IP address in info indication</translation>
    </message>
    <message>
        <source>Driver: %1</source>
        <translation>Driver: %1</translation>
    </message>
    <message>
        <source>TCU %1 on %2: %3</source>
        <translation>TCU %1 on %2: %3</translation>
    </message>
    <message>
        <source>unknown port</source>
        <translation>unknown port</translation>
    </message>
    <message>
        <source>No TCU</source>
        <translation>No TCU</translation>
    </message>
    <message>
        <source>No TCU found. Plug one in; the list updates by itself</source>
        <translation>No TCU found. Plug one in; the list updates by itself</translation>
    </message>
    <message>
        <source>The TCU on %1 is disconnected. VarnoPad waits for it to come back.</source>
        <translation>The TCU on %1 is disconnected. VarnoPad waits for it to come back.</translation>
    </message>
    <message>
        <source>The TCU on %1 did not finish its initialisation and was given up.</source>
        <translation>The TCU on %1 did not finish its initialisation and was given up.</translation>
    </message>
    <message>
        <source>The TCU on %1 is being initialised…</source>
        <translation>The TCU on %1 is being initialised…</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>Connection lost</translation>
    </message>
    <message>
        <source>Try again?</source>
        <translation>Try again?</translation>
    </message>
    <message>
        <source>A simple BCD digit widget.</source>
        <translation>A simple BCD digit widget.</translation>
    </message>
    <message>
        <source>A simple BCD digit.</source>
        <translation>A simple BCD digit.</translation>
    </message>
    <message>
        <source>Network address</source>
        <translation>Network address</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>Brightness (%)</source>
        <translation>Brightness (%)</translation>
    </message>
    <message>
        <source>Signal (dBm)</source>
        <translation>Signal (dBm)</translation>
    </message>
    <message>
        <source>Last frame (s)</source>
        <translation>Last frame (s)</translation>
    </message>
    <message>
        <source>TCU</source>
        <translation>TCU</translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <translation>Unsaved changes</translation>
    </message>
    <message>
        <source>The %1 tab has unsaved changes. Close VarnoPad and lose them?</source>
        <translation>The %1 tab has unsaved changes. Close VarnoPad and lose them?</translation>
    </message>
    <message>
        <source>TCU %1 on %2: unknown while the driver is stopped</source>
        <translation>TCU %1 on %2: unknown while the driver is stopped</translation>
    </message>
    <message numerus="yes">
        <source>Log saved to %1 (%n lines)</source>
        <translation>
            <numerusform>Log saved to %1 (%n line)</numerusform>
            <numerusform>Log saved to %1 (%n lines)</numerusform>
        </translation>
    </message>
    <message>
        <source>VarnoPad %1</source>
        <translation>VarnoPad %1</translation>
    </message>
    <message>
        <source>&amp;Instrumente</source>
        <translation>&amp;Instruments</translation>
    </message>
    <message>
        <source>&amp;Monitor</source>
        <translation>&amp;Monitor</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>E&amp;xit</translation>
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
        <translation>Load</translation>
    </message>
    <message>
        <source>Group %1</source>
        <translation>Group %1</translation>
    </message>
    <message>
        <source>group </source>
        <translation>group </translation>
    </message>
    <message>
        <source>none</source>
        <translation>none</translation>
    </message>
    <message>
        <source>%1 W</source>
        <translation>%1 W</translation>
    </message>
    <message>
        <source>Downloading the program</source>
        <translation>Downloading the program</translation>
    </message>
    <message>
        <source>lines not understood: %1</source>
        <translation>lines not understood: %1</translation>
    </message>
    <message>
        <source>Writing the load of group %1</source>
        <translation>Writing the load of group %1</translation>
    </message>
    <message>
        <source>group %1 %2</source>
        <translation>group %1 %2</translation>
    </message>
    <message>
        <source>Clearing the program</source>
        <translation>Clearing the program</translation>
    </message>
    <message>
        <source>cleared %1</source>
        <translation>cleared %1</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>&amp;Download</translation>
    </message>
    <message>
        <source>&amp;Write group</source>
        <translation>&amp;Write group</translation>
    </message>
    <message>
        <source>&amp;Clear…</source>
        <translation>&amp;Clear…</translation>
    </message>
    <message>
        <source>Clear the whole program table of %1?</source>
        <translation>Clear the whole program table of %1?</translation>
    </message>
    <message>
        <source>&amp;Program</source>
        <translation>&amp;Program</translation>
    </message>
</context>
<context>
    <name>gui::SaveName</name>
    <message>
        <source>%1 already exists. Replace it?</source>
        <translation>%1 already exists. Replace it?</translation>
    </message>
</context>
<context>
    <name>gui::SceneryTab</name>
    <message>
        <source>Import scenery</source>
        <translation>Import scenery</translation>
    </message>
    <message>
        <source>Export scenery</source>
        <translation>Export scenery</translation>
    </message>
    <message>
        <source>Scenery (*.csv *.json);;CSV (*.csv);;JSON (*.json)</source>
        <translation>Scenery (*.csv *.json);;CSV (*.csv);;JSON (*.json)</translation>
    </message>
    <message numerus="yes">
        <source>%n entries</source>
        <translation>
            <numerusform>%n entry</numerusform>
            <numerusform>%n entries</numerusform>
        </translation>
    </message>
    <message>
        <source>Unsaved changes.</source>
        <translation>Unsaved changes.</translation>
    </message>
    <message>
        <source>downloading…</source>
        <translation>downloading…</translation>
    </message>
    <message>
        <source>Downloading the scenery</source>
        <translation>Downloading the scenery</translation>
    </message>
    <message>
        <source>The scenery from the TCU is unreadable: %1</source>
        <translation>The scenery from the TCU is unreadable: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n entries %1</source>
        <translation>
            <numerusform>%n entry %1</numerusform>
            <numerusform>%n entries %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n entries read</source>
        <translation>
            <numerusform>%n entry read</numerusform>
            <numerusform>%n entries read</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>sending %n entries</source>
        <translation>
            <numerusform>sending %n entry</numerusform>
            <numerusform>sending %n entries</numerusform>
        </translation>
    </message>
    <message>
        <source>Uploading the scenery</source>
        <translation>Uploading the scenery</translation>
    </message>
    <message>
        <source>Import failed: %1</source>
        <translation>Import failed: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n entries imported from %1</source>
        <translation>
            <numerusform>%n entry imported from %1</numerusform>
            <numerusform>%n entries imported from %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Export failed: %1</source>
        <translation>Export failed: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n entries exported to %1</source>
        <translation>
            <numerusform>%n entry exported to %1</numerusform>
            <numerusform>%n entries exported to %1</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>Dup&amp;licate</source>
        <translation>Dup&amp;licate</translation>
    </message>
    <message>
        <source>Remo&amp;ve</source>
        <translation>Remo&amp;ve</translation>
    </message>
    <message>
        <source>S&amp;ort</source>
        <translation>S&amp;ort</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>&amp;Download</translation>
    </message>
    <message>
        <source>&amp;Upload</source>
        <translation>&amp;Upload</translation>
    </message>
    <message>
        <source>Impo&amp;rt…</source>
        <translation>Impo&amp;rt…</translation>
    </message>
    <message>
        <source>&amp;Export…</source>
        <translation>&amp;Export…</translation>
    </message>
    <message>
        <source>File field: %1</source>
        <translation>File field: %1</translation>
    </message>
    <message>
        <source>Hour, minute, day of month, month: two digits (an hour past 23 or a minute past 59 is marked as no time of day); days: the TCU&apos;s day selection byte, 0x00-0xff; group 0-999; brightness 0-255</source>
        <translation>Hour, minute, day of month, month: two digits (an hour past 23 or a minute past 59 is marked as no time of day); days: the TCU&apos;s day selection byte, 0x00-0xff; group 0-999; brightness 0-255</translation>
    </message>
    <message>
        <source>Scenery of %1</source>
        <translation>Scenery of %1</translation>
    </message>
    <message>
        <source>Scenery from %1</source>
        <translation>Scenery from %1</translation>
    </message>
    <message>
        <source>New scenery</source>
        <translation>New scenery</translation>
    </message>
    <message>
        <source>No scenery</source>
        <translation>No scenery</translation>
    </message>
    <message>
        <source>%1 · sends to %2</source>
        <translation>%1 · sends to %2</translation>
    </message>
    <message>
        <source>the TCU was unplugged</source>
        <translation>the TCU was unplugged</translation>
    </message>
    <message>
        <source>Upload to %1 failed after %2 of %3 entries: %4</source>
        <translation>Upload to %1 failed after %2 of %3 entries: %4</translation>
    </message>
    <message>
        <source>Upload failed after %1 of %2 entries: %3</source>
        <translation>Upload failed after %1 of %2 entries: %3</translation>
    </message>
    <message numerus="yes">
        <source>Download from %1 failed after %n entries: %2</source>
        <translation>
            <numerusform>Download from %1 failed after %n entry: %2</numerusform>
            <numerusform>Download from %1 failed after %n entries: %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Download failed after %n entries: %1</source>
        <translation>
            <numerusform>Download failed after %n entry: %1</numerusform>
            <numerusform>Download failed after %n entries: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>failed at %p%</source>
        <translation>failed at %p%</translation>
    </message>
    <message>
        <source>%1 of %2 entries sent</source>
        <translation>%1 of %2 entries sent</translation>
    </message>
    <message>
        <source>The scenery table has unsaved changes. Replace it with %1?</source>
        <translation>The scenery table has unsaved changes. Replace it with %1?</translation>
    </message>
    <message>
        <source>the scenery of %1</source>
        <translation>the scenery of %1</translation>
    </message>
    <message>
        <source>the driver stopped</source>
        <translation>the driver stopped</translation>
    </message>
    <message>
        <source>This scenery was read from %1. Upload it to %2?</source>
        <translation>This scenery was read from %1. Upload it to %2?</translation>
    </message>
    <message numerus="yes">
        <source>%n entries uploaded at %1 to %2</source>
        <translation>
            <numerusform>%n entry uploaded at %1 to %2</numerusform>
            <numerusform>%n entries uploaded at %1 to %2</numerusform>
        </translation>
    </message>
    <message>
        <source>the scenery in %1</source>
        <translation>the scenery in %1</translation>
    </message>
    <message>
        <source>&amp;Scenery</source>
        <translation>&amp;Scenery</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message numerus="yes">
        <source>Row %1, %2: %3 (%n cells at fault)</source>
        <translation>
            <numerusform>Row %1, %2: %3 (%n cell at fault)</numerusform>
            <numerusform>Row %1, %2: %3 (%n cells at fault)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Row %1, %2: %3 (%n warnings; the TCU takes them as they are)</source>
        <translation>
            <numerusform>Row %1, %2: %3 (%n warning; the TCU takes it as it is)</numerusform>
            <numerusform>Row %1, %2: %3 (%n warnings; the TCU takes them as they are)</numerusform>
        </translation>
    </message>
    <message>
        <source>Export failed: row %1, %2: %3</source>
        <translation>Export failed: row %1, %2: %3</translation>
    </message>
</context>
<context>
    <name>gui::SceneryTable</name>
    <message>
        <source>not a time of day</source>
        <translation>not a time of day</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Hour</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Days</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>empty, expected 0x followed by hexadecimal digits, or decimal, %1</source>
        <translation>empty, expected 0x followed by hexadecimal digits, or decimal, %1</translation>
    </message>
    <message>
        <source>empty, expected a decimal number %1</source>
        <translation>empty, expected a decimal number %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number, expected 0x followed by hexadecimal digits, or decimal, %2</source>
        <translation>&quot;%1&quot; is not a number, expected 0x followed by hexadecimal digits, or decimal, %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number, expected a decimal number %2</source>
        <translation>&quot;%1&quot; is not a number, expected a decimal number %2</translation>
    </message>
    <message>
        <source>%1 is out of range %2</source>
        <translation>%1 is out of range %2</translation>
    </message>
</context>
<context>
    <name>gui::TcuCommands</name>
    <message>
        <source>Driver: %1</source>
        <translation>Driver: %1</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Reason: %1</translation>
    </message>
    <message>
        <source>[%1 entries]</source>
        <translation>[%1 entries]</translation>
    </message>
    <message>
        <source>Command: %1</source>
        <translation>Command: %1</translation>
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
            <numerusform>(%n more waiting)</numerusform>
            <numerusform>(%n more waiting)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 failed: %2</translation>
    </message>
    <message>
        <source>%1 failed on %2: %3</source>
        <translation>%1 failed on %2: %3</translation>
    </message>
    <message>
        <source>%1 failed: the TCU was unplugged</source>
        <translation>%1 failed: the TCU was unplugged</translation>
    </message>
</context>
<context>
    <name>gui::TcuTab</name>
    <message>
        <source>Identity</source>
        <translation>Identity</translation>
    </message>
    <message>
        <source>Network address (ip):</source>
        <translation>Network address (ip):</translation>
    </message>
    <message>
        <source>Radio address (mac):</source>
        <translation>Radio address (mac):</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>Clock</source>
        <translation>Clock</translation>
    </message>
    <message>
        <source>TCU clock:</source>
        <translation>TCU clock:</translation>
    </message>
    <message>
        <source>Difference:</source>
        <translation>Difference:</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Reading the network address</source>
        <translation>Reading the network address</translation>
    </message>
    <message>
        <source>Reading the radio address</source>
        <translation>Reading the radio address</translation>
    </message>
    <message>
        <source>Reading the mode</source>
        <translation>Reading the mode</translation>
    </message>
    <message>
        <source>Reading the clock</source>
        <translation>Reading the clock</translation>
    </message>
    <message>
        <source>unreadable answer</source>
        <translation>unreadable answer</translation>
    </message>
    <message>
        <source>Setting the clock</source>
        <translation>Setting the clock</translation>
    </message>
    <message>
        <source>set to PC time %1</source>
        <translation>set to PC time %1</translation>
    </message>
    <message>
        <source>Restarting the TCU</source>
        <translation>Restarting the TCU</translation>
    </message>
    <message>
        <source>restarted %1</source>
        <translation>restarted %1</translation>
    </message>
    <message>
        <source>Rebooting the TCU</source>
        <translation>Rebooting the TCU</translation>
    </message>
    <message>
        <source>rebooted %1</source>
        <translation>rebooted %1</translation>
    </message>
    <message>
        <source>&amp;Read identity</source>
        <translation>&amp;Read identity</translation>
    </message>
    <message>
        <source>Read &amp;clock</source>
        <translation>Read &amp;clock</translation>
    </message>
    <message>
        <source>S&amp;et to PC time</source>
        <translation>S&amp;et to PC time</translation>
    </message>
    <message>
        <source>Rest&amp;art…</source>
        <translation>Rest&amp;art…</translation>
    </message>
    <message>
        <source>Rebo&amp;ot…</source>
        <translation>Rebo&amp;ot…</translation>
    </message>
    <message>
        <source>Restart %1 through its menu? It stops switching until it is up again.</source>
        <translation>Restart %1 through its menu? It stops switching until it is up again.</translation>
    </message>
    <message>
        <source>Reboot %1 with a break? It stops switching until it is up again.</source>
        <translation>Reboot %1 with a break? It stops switching until it is up again.</translation>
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
        <translation>Channel</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>State</source>
        <translation>State</translation>
    </message>
    <message>
        <source>radio mode R</source>
        <translation>radio mode R</translation>
    </message>
    <message>
        <source>radio mode D</source>
        <translation>radio mode D</translation>
    </message>
    <message>
        <source>%1, serial %2</source>
        <translation>%1, serial %2</translation>
    </message>
</context>
<context>
    <name>gui::UnitsModel</name>
    <message>
        <source>Quiet: not heard since %1</source>
        <translation>Quiet: not heard since %1</translation>
    </message>
    <message>
        <source>Double-click to follow this sensor</source>
        <translation>Double-click to follow this sensor</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>Frames</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>%1 s ago</source>
        <translation>%1 s ago</translation>
    </message>
    <message>
        <source>%1 min ago</source>
        <translation>%1 min ago</translation>
    </message>
    <message>
        <source>%1 h ago</source>
        <translation>%1 h ago</translation>
    </message>
    <message>
        <source>%1 d ago</source>
        <translation>%1 d ago</translation>
    </message>
    <message>
        <source>The mean signal strength of the last 20 frames</source>
        <translation>The mean signal strength of the last 20 frames</translation>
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
        <translation>Lowest
(dBm)</translation>
    </message>
    <message>
        <source>Mean
(dBm)</source>
        <translation>Mean
(dBm)</translation>
    </message>
    <message>
        <source>First
seen</source>
        <translation>First
seen</translation>
    </message>
    <message>
        <source>Last
seen</source>
        <translation>Last
seen</translation>
    </message>
</context>
<context>
    <name>gui::UnitsTab</name>
    <message>
        <source>Export the units</source>
        <translation>Export the units</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>U&amp;nits (%1)</source>
        <translation>U&amp;nits (%1)</translation>
    </message>
    <message>
        <source>&amp;Kind:</source>
        <translation>&amp;Kind:</translation>
    </message>
    <message>
        <source>All kinds</source>
        <translation>All kinds</translation>
    </message>
    <message>
        <source>Units</source>
        <translation>Units</translation>
    </message>
    <message>
        <source>Sensors</source>
        <translation>Sensors</translation>
    </message>
    <message>
        <source>&amp;Address:</source>
        <translation>&amp;Address:</translation>
    </message>
    <message>
        <source>e.g. 012.134</source>
        <translation>e.g. 012.134</translation>
    </message>
    <message>
        <source>Export &amp;CSV…</source>
        <translation>Export &amp;CSV…</translation>
    </message>
    <message>
        <source>No TCU selected.</source>
        <translation>No TCU selected.</translation>
    </message>
    <message>
        <source>%1 has heard no radio unit yet.</source>
        <translation>%1 has heard no radio unit yet.</translation>
    </message>
    <message>
        <source>%1: %2 units, %3 of them quiet. Double-click a sensor to follow it on the instruments.</source>
        <translation>%1: %2 units, %3 of them quiet. Double-click a sensor to follow it on the instruments.</translation>
    </message>
    <message>
        <source>The units could not be written to %1: %2</source>
        <translation>The units could not be written to %1: %2</translation>
    </message>
</context>
</TS>
