<?xml version="1.0" encoding="utf-8"?>
<ScrInfo>
	<PartInfo PartType="Text" PartName="通讯标题">
		<General Area="20 8 300 40" Desc="PLC通讯" BgColor="0xffffff 0" BorderColor="0xffffff 0" Transparent="1" DispDirect="0" />
		<Label Status="0" LaIndexID="12" Bold="0" Pattern="0" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="24 24" LaFrnColor="0x800000 0" />
	</PartInfo>
	<PartInfo PartType="Numeric" PartName="进料流量">
		<General Area="20 60 180 90" Desc="流量" WordAddr="1#4XD100" WriteAddr="1#4XD100" IsInput="1" nuCount="1" KbdScreen="-1" FigureFile="dp_zc00.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xffffff 0" Transparent="0" DispDirect="0" IsPopKeyBrod="0" UseGlint="0" />
		<DispFormat IsVar="0" HWordAddr1="" LWordAddr1="" DigitCount="5 0" DispType="2" DataLimit="0 1148846080" CharSize="16 16" Align="1" IsInputDefault="0" />
		<Extension Buzzer="1" TouchState="1" />
	</PartInfo>
	<PartInfo PartType="BitSwitch" PartName="灌装阀">
		<General Area="200 60 320 100" Desc="灌装阀" BitAddr="1#0X7" WriteBitAddr="1#0X7" SwitchType="2" FigureFile="bs_001.zek" BorderColor="0x0 0" IsManyTypeShow="1" DispDirect="0" UseGlint="0" Glintfrq="0" UseShowHide="0" IsHideAllTime="0" />
		<Extension Buzzer="1" />
		<Label Status="0" LaIndexID="1" Bold="0" Pattern="1" FrnColor="0x0 0" BgColor="0xc0c0c0 0" CharSize="16 16" LaFrnColor="0x0 0" />
		<Label Status="1" LaIndexID="2" Bold="0" Pattern="1" FrnColor="0xff00 0" BgColor="0xff00 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="IndicatorLamp" PartName="液位高位">
		<General Area="340 60 390 100" Desc="高位" BitAddr="1#4X20.3" FigureFile="lamp_001.zek" BorderColor="0x0 0" IsManyTypeShow="1" DispDirect="0" />
		<Label Status="0" LaIndexID="3" Bold="0" Pattern="1" FrnColor="0xc0c0c0 0" BgColor="0xc0c0c0 0" CharSize="16 16" LaFrnColor="0x0 0" />
		<Label Status="1" LaIndexID="4" Bold="0" Pattern="1" FrnColor="0xff00 0" BgColor="0xff00 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="Numeric" PartName="工位计时">
		<General Area="20 110 180 140" Desc="计时" WordAddr="2#TV5" WriteAddr="2#TV5" IsInput="1" nuCount="0" KbdScreen="-1" FigureFile="dp_zc00.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xffffff 0" Transparent="0" DispDirect="0" IsPopKeyBrod="0" UseGlint="0" />
		<DispFormat IsVar="0" HWordAddr1="" LWordAddr1="" DigitCount="5 0" DispType="2" DataLimit="0 1148846080" CharSize="16 16" Align="1" IsInputDefault="0" />
		<Extension Buzzer="1" TouchState="1" />
	</PartInfo>
	<PartInfo PartType="IndicatorLamp" PartName="输送带运行">
		<General Area="200 110 250 150" Desc="输送" BitAddr="2#Y10" FigureFile="lamp_001.zek" BorderColor="0x0 0" IsManyTypeShow="1" DispDirect="0" />
		<Label Status="0" LaIndexID="3" Bold="0" Pattern="1" FrnColor="0xc0c0c0 0" BgColor="0xc0c0c0 0" CharSize="16 16" LaFrnColor="0x0 0" />
		<Label Status="1" LaIndexID="4" Bold="0" Pattern="1" FrnColor="0xff00 0" BgColor="0xff00 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="IndicatorLamp" PartName="步进完成">
		<General Area="270 110 320 150" Desc="步进" BitAddr="2#D100.5" FigureFile="lamp_001.zek" BorderColor="0x0 0" IsManyTypeShow="1" DispDirect="0" />
		<Label Status="0" LaIndexID="3" Bold="0" Pattern="1" FrnColor="0xc0c0c0 0" BgColor="0xc0c0c0 0" CharSize="16 16" LaFrnColor="0x0 0" />
		<Label Status="1" LaIndexID="4" Bold="0" Pattern="1" FrnColor="0xff00 0" BgColor="0xff00 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="Numeric" PartName="称重">
		<General Area="20 160 180 190" Desc="重量" WordAddr="VD8" WriteAddr="VD8" IsInput="1" nuCount="1" KbdScreen="-1" FigureFile="dp_zc00.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xffffff 0" Transparent="0" DispDirect="0" IsPopKeyBrod="0" UseGlint="0" />
		<DispFormat IsVar="0" HWordAddr1="" LWordAddr1="" DigitCount="5 0" DispType="2" DataLimit="0 1148846080" CharSize="16 16" Align="1" IsInputDefault="0" />
		<Extension Buzzer="1" TouchState="1" />
	</PartInfo>
	<PartInfo PartType="IndicatorLamp" PartName="安全门">
		<General Area="200 160 250 200" Desc="门" BitAddr="I0.3" FigureFile="lamp_001.zek" BorderColor="0x0 0" IsManyTypeShow="1" DispDirect="0" />
		<Label Status="0" LaIndexID="3" Bold="0" Pattern="1" FrnColor="0xc0c0c0 0" BgColor="0xc0c0c0 0" CharSize="16 16" LaFrnColor="0x0 0" />
		<Label Status="1" LaIndexID="4" Bold="0" Pattern="1" FrnColor="0xff00 0" BgColor="0xff00 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="Numeric" PartName="瓶数">
		<General Area="20 210 180 240" Desc="瓶数" WordAddr="3#HR20" WriteAddr="3#HR20" IsInput="1" nuCount="0" KbdScreen="-1" FigureFile="dp_zc00.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xffffff 0" Transparent="0" DispDirect="0" IsPopKeyBrod="0" UseGlint="0" />
		<DispFormat IsVar="0" HWordAddr1="" LWordAddr1="" DigitCount="5 0" DispType="2" DataLimit="0 1148846080" CharSize="16 16" Align="1" IsInputDefault="0" />
		<Extension Buzzer="1" TouchState="1" />
	</PartInfo>
	<PartInfo PartType="BitSwitch" PartName="冷却泵">
		<General Area="200 210 320 250" Desc="冷却" BitAddr="3#CIO10.05" WriteBitAddr="3#CIO10.05" SwitchType="2" FigureFile="bs_001.zek" BorderColor="0x0 0" IsManyTypeShow="1" DispDirect="0" UseGlint="0" Glintfrq="0" UseShowHide="0" IsHideAllTime="0" />
		<Extension Buzzer="1" />
		<Label Status="0" LaIndexID="1" Bold="0" Pattern="1" FrnColor="0x0 0" BgColor="0xc0c0c0 0" CharSize="16 16" LaFrnColor="0x0 0" />
		<Label Status="1" LaIndexID="2" Bold="0" Pattern="1" FrnColor="0xff00 0" BgColor="0xff00 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="Numeric" PartName="气压">
		<General Area="20 260 180 290" Desc="气压" WordAddr="%MD4" WriteAddr="%MD4" IsInput="1" nuCount="1" KbdScreen="-1" FigureFile="dp_zc00.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xffffff 0" Transparent="0" DispDirect="0" IsPopKeyBrod="0" UseGlint="0" />
		<DispFormat IsVar="0" HWordAddr1="" LWordAddr1="" DigitCount="5 0" DispType="6" DataLimit="0 1148846080" CharSize="16 16" Align="1" IsInputDefault="0" />
		<Extension Buzzer="1" TouchState="1" />
	</PartInfo>
	<PartInfo PartType="IndicatorLamp" PartName="急停回路">
		<General Area="200 260 250 300" Desc="急停" BitAddr="%IX0.3" FigureFile="lamp_001.zek" BorderColor="0x0 0" IsManyTypeShow="1" DispDirect="0" />
		<Label Status="0" LaIndexID="3" Bold="0" Pattern="1" FrnColor="0xc0c0c0 0" BgColor="0xc0c0c0 0" CharSize="16 16" LaFrnColor="0x0 0" />
		<Label Status="1" LaIndexID="4" Bold="0" Pattern="1" FrnColor="0xff00 0" BgColor="0xff00 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="Numeric" PartName="备用通道">
		<General Area="20 310 180 340" Desc="备用" WordAddr="2#ZZ5" WriteAddr="2#ZZ5" IsInput="1" nuCount="0" KbdScreen="-1" FigureFile="dp_zc00.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xffffff 0" Transparent="0" DispDirect="0" IsPopKeyBrod="0" UseGlint="0" />
		<DispFormat IsVar="0" HWordAddr1="" LWordAddr1="" DigitCount="5 0" DispType="2" DataLimit="0 1148846080" CharSize="16 16" Align="1" IsInputDefault="0" />
		<Extension Buzzer="1" TouchState="1" />
	</PartInfo>
</ScrInfo>
