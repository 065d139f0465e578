<?xml version="1.0" encoding="utf-8"?>
<ScrInfo>
	<PartInfo PartType="Text" PartName="设置标题">
		<General Area="10 5 300 30" Desc="设置标题" BgColor="0xffffff 0" BorderColor="0xffffff 0" Transparent="1" DispDirect="0" />
		<Label Status="0" LaIndexID="26" Bold="0" Pattern="0" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x800000 0" />
	</PartInfo>
	<PartInfo PartType="Numeric" PartName="速度上限">
		<General Area="10 40 150 70" Desc="速度上限" WordAddr="HDW107" WriteAddr="HDW107" IsInput="1" nuCount="0" KbdScreen="1004" FigureFile="dp_zc00.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xffffff 0" Transparent="0" DispDirect="0" IsPopKeyBrod="0" UseGlint="0" KbdPos="0" />
		<DispFormat IsVar="1" HWordAddr1="HDW112" LWordAddr1="HDW113" DigitCount="5 0" DispType="2" DataLimit="0 1199570688" CharSize="16 16" Align="1" IsInputDefault="0" />
		<Extension Buzzer="1" TouchState="1" />
	</PartInfo>
	<PartInfo PartType="LineScale" PartName="刻度尺">
		<General Area="10 80 190 110" Direction="0" Scale="-70" LongIntval="0" LineColor="0x0 0" LineType="1" LineWidth="1" />
	</PartInfo>
	<PartInfo PartType="ArcScale" PartName="弧形刻度">
		<General Area="140 80 260 200" Center="200 140" Ro="60" StAngle="0.7853982" EdAngle="2.3561945" Scale="12" LongIntval="3" LineColor="0x0 0" LineType="0" LineWidth="1" />
	</PartInfo>
	<PartInfo PartType="PolyLine" PartName="折线">
		<General Area="10 120 110 160" PtArray="3 10 150 60 120 110 150" LineColor="0xff 0" LineType="10" LineWidth="1" />
	</PartInfo>
	<PartInfo PartType="ClockGraph" PartName="时钟">
		<General Area="270 40 390 160" Desc="时钟" FrnColor="0x0 0" BgColor="0xffffff 0" BorderColor="0x0 0" ScaleColor="0x0 0" PointerColor="0xff 0" />
	</PartInfo>
	<PartInfo PartType="DirShow" PartName="窗口">
		<General Area="10 170 130 240" Desc="窗口" ScreenNo="2" WordAddr="HDW108" BorderColor="0x0 0" IsWindow="1" SetModuelWnw="0" IsTop="0" TriggerMode="0" />
	</PartInfo>
	<PartInfo PartType="InShow" PartName="嵌入画面">
		<General Area="140 210 260 290" Desc="嵌入" ScreenNo="3" BorderColor="0x0 0" IsWindow="0" SetModuelWnw="0" DataFormat="0" />
	</PartInfo>
	<PartInfo PartType="ListFile" PartName="文件列表">
		<General Area="270 170 390 240" Desc="文件" FileDir="D:\data" FrnColor="0x0 0" BgColor="0xffffff 0" BorderColor="0x0 0" CharSize="12 12" RowCount="4" />
	</PartInfo>
	<PartInfo PartType="Custom" PartName="自定义部件">
		<General Area="10 250 130 290" Desc="自定义" CustomFile="flow.dll" />
	</PartInfo>
	<PartInfo PartType="FlowPart" PartName="流动块">
		<General Area="270 250 390 270" Desc="流动块" WordAddr="HDW109" />
	</PartInfo>
	<PartInfo PartType="PrintRect" PartName="打印区域">
		<General Area="0 0 400 300" Desc="打印" />
	</PartInfo>
</ScrInfo>
