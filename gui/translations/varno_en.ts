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
        <source>Read all</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>Write group</source>
        <translation>Write group</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Debug on</source>
        <translation>Debug on</translation>
    </message>
    <message>
        <source>Debug off</source>
        <translation>Debug off</translation>
    </message>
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
        <source>Debug output</source>
        <translation>Debug output</translation>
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
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>not read</source>
        <translation>not read</translation>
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
</context>
<context>
    <name>gui::Driver</name>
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
</context>
<context>
    <name>gui::LogView</name>
    <message>
        <source>Resume</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Save…</source>
        <translation>Save…</translation>
    </message>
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
        <source>Text files (*.txt *.log);;All files (*)</source>
        <translation>Text files (*.txt *.log);;All files (*)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>The log could not be saved to %1: %2</source>
        <translation>The log could not be saved to %1: %2</translation>
    </message>
</context>
<context>
    <name>gui::MainWindow</name>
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
        <source>Varno Olvi</source>
        <translation>Varno Olvi</translation>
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
        <source>Instrumente</source>
        <translation>Instruments</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Monitor</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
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
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Write group</source>
        <translation>Write group</translation>
    </message>
    <message>
        <source>Clear…</source>
        <translation>Clear…</translation>
    </message>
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
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Clear the TCU&apos;s whole program table?</source>
        <translation>Clear the TCU&apos;s whole program table?</translation>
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
        <source>Program</source>
        <translation>Program</translation>
    </message>
</context>
<context>
    <name>gui::SceneryTab</name>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>Import…</source>
        <translation>Import…</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>hour, minute, dom (day of month), month: two digits; days: the TCU&apos;s day selection byte, 0x00-0xff; grNo: group 0-999; br: brightness 0-255</source>
        <translation>hour, minute, dom (day of month), month: two digits; days: the TCU&apos;s day selection byte, 0x00-0xff; grNo: group 0-999; br: brightness 0-255</translation>
    </message>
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
        <source>Row %1, field %2: %3</source>
        <translation>Row %1, field %2: %3</translation>
    </message>
    <message>
        <source>Unsaved changes.</source>
        <translation>Unsaved changes.</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>The scenery table has unsaved changes. Replace it?</source>
        <translation>The scenery table has unsaved changes. Replace it?</translation>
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
    <message numerus="yes">
        <source>%n entries uploaded at %1</source>
        <translation>
            <numerusform>%n entry uploaded at %1</numerusform>
            <numerusform>%n entries uploaded at %1</numerusform>
        </translation>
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
        <source>Export failed: row %1, field %2: %3</source>
        <translation>Export failed: row %1, field %2: %3</translation>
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
        <source>Scenery</source>
        <translation>Scenery</translation>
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
</context>
<context>
    <name>gui::TcuCommands</name>
    <message>
        <source>channel %1</source>
        <translation>channel %1</translation>
    </message>
    <message>
        <source>%1 failed on the TCU on %2: %3</source>
        <translation>%1 failed on the TCU on %2: %3</translation>
    </message>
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
</context>
<context>
    <name>gui::TcuTab</name>
    <message>
        <source>Read identity</source>
        <translation>Read identity</translation>
    </message>
    <message>
        <source>Read clock</source>
        <translation>Read clock</translation>
    </message>
    <message>
        <source>Set to PC time</source>
        <translation>Set to PC time</translation>
    </message>
    <message>
        <source>Restart…</source>
        <translation>Restart…</translation>
    </message>
    <message>
        <source>Reboot…</source>
        <translation>Reboot…</translation>
    </message>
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
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Restart the TCU through its menu? It stops switching until it is up again.</source>
        <translation>Restart the TCU through its menu? It stops switching until it is up again.</translation>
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
        <source>Reboot the TCU with a break? It stops switching until it is up again.</source>
        <translation>Reboot the TCU with a break? It stops switching until it is up again.</translation>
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
        <source>TCU</source>
        <translation>TCU</translation>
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
</context>
</TS>
