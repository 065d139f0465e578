<?xml version="1.0" encoding="utf-8"?>
<ScrInfo>
	<Script>
		<InitialAction>HDW104 = 1;</InitialAction>
		<CloseAction>HDW104 = 0;</CloseAction>
	</Script>
	<PartInfo PartType="Text" PartName="监控标题">
		<General Area="20 8 300 40" Desc="监控标题" BgColor="0xffffff 0" BorderColor="0xffffff 0" Transparent="1" DispDirect="0" />
		<Label Status="0" LaIndexID="12" Bold="0" Pattern="0" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="24 24" LaFrnColor="0x800000 0" />
		<MoveZoom MoveAddrMZ="HDW120" DataFormatMZ="0" />
	</PartInfo>
	<PartInfo PartType="Numeric" PartName="灌装温度">
		<General Area="20 60 180 90" Desc="温度" WordAddr="HDW100" WriteAddr="HDW100" IsInput="1" nuCount="0" KbdScreen="-1" FigureFile="dp_zc00.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xffffff 0" Transparent="0" DispDirect="0" IsPopKeyBrod="0" UseGlint="0" />
		<DispFormat IsVar="0" HWordAddr1="HDW110" LWordAddr1="HDW111" DigitCount="3 1" DispType="6" DataLimit="0 1148846080" CharSize="16 16" Align="1" IsInputDefault="0" />
		<Extension Buzzer="1" TouchState="1" />
	</PartInfo>
	<PartInfo PartType="String" PartName="批次号">
		<General Area="200 60 400 90" Desc="批次" WordAddr="HDW300" WriteAddr="HDW300" IsInput="1" CharCount="12" KbdScreen="1004" CharSize="16 16" Align="0" FigureFile="dp_zc00.zek" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xffff 0" Transparent="0" DispDirect="0" IsPopKeyBrod="0" IsInputDefault="0" UseGlint="0" />
		<Extension Buzzer="1" IsCheck="0" />
	</PartInfo>
	<PartInfo PartType="MeterGraph" PartName="压力表">
		<General Area="20 110 200 290" Desc="压力" WordAddr="HDW102" DataFormat="2" nuCount="0" ShowReverse="0" UseShowHide="0" IsHideAllTime="0" />
		<Graphics MarkRange="0 1120403456" DecimalPoint="1" Scale="10" LongIntval="5" ShowScale="1" ScaleColor="0x0 0" LongIntvalColor="0x0 0" PointerColor="0xff 0" MeterColor="0xffffff 0" MeterCirc="1" FrnColor="0x0 0" BgColor="0xffffff 0" ShowScope="0" />
	</PartInfo>
	<PartInfo PartType="BarGraph" PartName="液位">
		<General Area="220 110 270 290" Desc="BG液位" WordAddr="HDW103" DataFormat="2" MarkRange="0 1120403456" IsWaringAddr="1" Direction="0" BarColor="0xff0000 0" FrnColor="0xff0000 0" BgColor="0xffffff 0" BorderColor="0x0 0" ShowAlarm="0" Transparent="0" ShowReverse="0" />
		<Graphics Scale="25" ShowScale="1" ScaleColor="0x0 0" LongIntval="5" LongIntvalColor="0x0 0" ShowMark="0" MetersFontSize="0" />
	</PartInfo>
	<PartInfo PartType="WordShow" PartName="设备状态">
		<General Area="300 110 420 160" Desc="状态" WordAddr="HDW104" DataFormat="2" Statulista="0,1,2" FigureFile="ws_001.zek" BorderColor="0x0 0" IsManyTypeShow="1" DispDirect="0" />
		<Extension TriggMode="0" Lockmate="0" Buzzer="1" TouchState="1" />
		<Label Status="0" LaIndexID="13" Bold="0" Pattern="1" FrnColor="0xc0c0c0 0" BgColor="0xc0c0c0 0" CharSize="16 16" LaFrnColor="0x0 0" />
		<Label Status="1" LaIndexID="14" Bold="0" Pattern="1" FrnColor="0xff00 0" BgColor="0xff00 0" CharSize="16 16" LaFrnColor="0x0 0" />
		<Label Status="2" LaIndexID="15" Bold="0" Pattern="1" FrnColor="0xff 0" BgColor="0xff 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="WordSwitch" PartName="设定速度">
		<General Area="440 110 560 160" Desc="速度" WordAddr="HDW105" SwitchType="0" Const="50" DataFormat="2" nuCount="0" ClickTime="3" FigureFile="bs_001.zek" BorderColor="0x0 0" DispDirect="0" />
		<Extension Buzzer="1" />
		<Label Status="0" LaIndexID="16" Bold="0" Pattern="1" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="16 16" LaFrnColor="0x0 0" />
	</PartInfo>
	<PartInfo PartType="AlarmBar" PartName="报警滚动条">
		<General Area="20 440 620 470" Desc="报警" ShowDate="1" DateType="2" Transparent="1" Freq="1" FrnColor="0xff 0" BgColor="0xffffff 0" BorderColor="0x0 0" CharSize="16 16" CharCount="60" />
	</PartInfo>
	<PartInfo PartType="RotatePic" PartName="风扇">
		<General Area="560 300 640 380" Desc="风扇_叶片" BmpIndex="2" StartPt="560 300" Width="80" Height="80" DataLimit="0 1135869952" WordAddr="HDW106" DataFormat="2" />
	</PartInfo>
	<PartInfo PartType="GroupPart" PartName="储罐组">
		<PartInfo PartType="Circle" PartName="储罐">
			<General Center="380 260" Rx="50" Ry="50" Area="330 210 430 310" LineColor="0x800000 0" LineType="0" LineWidth="1" FrnColor="0xffcc99 0" BgColor="0xffffff 0" Pattern="1" AutoCircle="0" />
		</PartInfo>
		<PartInfo PartType="Text" PartName="储罐名称">
			<General Area="340 250 420 270" Desc="储罐名称" BgColor="0xffffff 0" BorderColor="0xffffff 0" Transparent="1" DispDirect="0" />
			<Label Status="0" LaIndexID="17" Bold="0" Pattern="0" FrnColor="0x0 0" BgColor="0xd8d8d8 0" CharSize="12 12" LaFrnColor="0x800000 0" />
		</PartInfo>
		<PartInfo PartType="GroupPart" PartName="阀门">
			<PartInfo PartType="Arc" PartName="阀门开度">
				<General Area="460 220 540 300" StartPt="540 260" EndPt="500 220" IsOnlyArc="1" LineColor="0x0 0" LineType="6" LineWidth="1" FrnColor="0xff00 0" BgColor="0xffffff 0" Pattern="0" />
			</PartInfo>
			<PartInfo PartType="Polygon" PartName="管道">
				<General Area="430 255 460 265" PtArray="4 430 255 460 255 460 265 430 265" LineColor="0x0 0" LineType="0" LineWidth="1" FrnColor="0xc0c0c0 0" BgColor="0xffffff 0" Pattern="2" />
			</PartInfo>
		</PartInfo>
	</PartInfo>
</ScrInfo>
