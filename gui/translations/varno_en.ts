<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>BrSensor</name>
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
    <name>Driver</name>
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
        <source>Prozess didn&apos;t start</source>
        <translation>Process didn&apos;t start</translation>
    </message>
    <message>
        <source>The driver is not running</source>
        <translation>The driver is not running</translation>
    </message>
    <message>
        <source>Json parse error: </source>
        <translation>Json parse error: </translation>
    </message>
</context>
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
    <name>MainWindow</name>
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
        <source>Fatal error</source>
        <translation>Fatal error</translation>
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
        <translation>Starting driver…</translation>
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
